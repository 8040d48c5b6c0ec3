#!/usr/bin/env bash
# Root with a user's HOME (sudo -E, an admin's loop over homes) edits nothing of
# that user's: --xscreensaver-add and --xscreensaver-remove refuse in one line that
# names the user to run them as, and the home is as it was, with nothing of root's
# in it that the user could no longer change.
#   root_in_users_home_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root"; exit 0; }
USER_HOME=$E2E_TMP/home
mkdir -p "$USER_HOME"
chown 65534:65534 "$USER_HOME"
listing() { (cd "$USER_HOME" && find . -printf '%p %u %m\n' | sort); }

for option in --xscreensaver-add --xscreensaver-remove; do
  for present in no yes; do
    rm -f "$USER_HOME/.xscreensaver"
    if [ "$present" = yes ]; then
      printf 'programs: vortex --root\n' >"$USER_HOME/.xscreensaver"
      chown 65534:65534 "$USER_HOME/.xscreensaver"
    fi
    before=$(listing)
    status=0
    HOME=$USER_HOME "$VORTEX" "$option" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
    [ "$status" -eq 1 ] || fail "$option (file there: $present) ended with status $status"
    [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] || fail "$option said: $(cat "$E2E_TMP/err")"
    grep -q 'run this as nobody, whose screen it is, not as root' "$E2E_TMP/err" ||
      fail "$option said: $(cat "$E2E_TMP/err")"
    [ "$(listing)" = "$before" ] || fail "$option changed the home: $(listing)"
  done
  pass "root with nobody's HOME: $option refuses: $(cat "$E2E_TMP/err")"
done
