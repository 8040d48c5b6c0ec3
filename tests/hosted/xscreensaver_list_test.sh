#!/usr/bin/env bash
# vortex --xscreensaver-add under the real xscreensaver daemon, for an account that
# has never saved a setting (no ~/.xscreensaver): the daemon is running first; after
# the command the file holds xscreensaver's own list with vortex at its end, and
# selecting that entry makes the running daemon start "vortex --root". A second run
# changes nothing; --xscreensaver-remove takes the entry out with the list it brought,
# and the running daemon no longer runs vortex.
#   xscreensaver_list_test.sh path/to/vortex [program as PATH finds it]
source "$(dirname "$0")/hosted_lib.sh"

APP_DEFAULTS=/etc/X11/app-defaults/XScreenSaver
make_host_home
# The host user may not reach a build tree under a private home: give it a copy,
# found through PATH as "vortex --root" is.
mkdir "$HOST_HOME/bin"
if [ $# -ge 2 ]; then
  program=$2
else
  cp "$VORTEX" "$HOST_HOME/bin/vortex"
  program=$HOST_HOME/bin/vortex
fi
FILE=$HOST_HOME/.xscreensaver

# The entries of the programs list of a resource file, one a line, blanks squeezed.
entries() {
  awk '/^[*]?programs:/ { on = 1; next }
       on { line = $0; gsub(/[ \t]+/, " ", line); sub(/ *\\n\\?$/, "", line)
            if (line != "" && line != " ") print line
            if ($0 !~ /\\$/) exit }' "$1"
}
entries "$APP_DEFAULTS" >"$E2E_TMP/system"
SYSTEM=$(wc -l <"$E2E_TMP/system")
[ "$SYSTEM" -gt 200 ] || fail "xscreensaver's own list has only $SYSTEM programs"

LOG=$HOST_HOME/xscreensaver.log
as_user xscreensaver -no-splash -verbose -log "$LOG" >"$E2E_TMP/daemon.out" 2>&1 &
DAEMON_PID=$!
wait_for "as_user xscreensaver-command -time >/dev/null 2>&1" 20 ||
  fail "the daemon did not start: $(cat "$E2E_TMP/daemon.out")"
[ ! -e "$FILE" ] || fail "a fresh account has a ~/.xscreensaver already"
# The daemon notices a change by the file's time, in whole seconds.
sleep 1

said=$(as_user "$program" --xscreensaver-add)
[ "$(wc -l <<<"$said")" -eq 1 ] || fail "more than one line: $said"
[[ "$said" == "Created $FILE with xscreensaver's $SYSTEM programs"* ]] || fail "it said: $said"
pass "it said: $said"
entries "$FILE" >"$E2E_TMP/added"
[ "$(tail -n1 "$E2E_TMP/added")" = " vortex --root" ] ||
  fail "the list does not end with vortex --root: $(tail -n2 "$E2E_TMP/added")"
diff <(head -n -1 "$E2E_TMP/added") "$E2E_TMP/system" >/dev/null ||
  fail "the other entries differ from xscreensaver's own list"
INDEX=$(wc -l <"$E2E_TMP/added")
pass "~/.xscreensaver lists xscreensaver's $SYSTEM programs, then vortex --root"

# xscreensaver's -select counts from 1, as its list does.
as_user xscreensaver-command -select "$INDEX" >/dev/null
wait_for '[ "$(count_copies)" -ge 1 ]' 15 ||
  fail "selecting entry $INDEX ran no vortex; log: $(tail -n 5 "$LOG")"
for pid in $(hosted_copies); do
  arguments=$(tr '\0' ' ' <"/proc/$pid/cmdline")
  [[ "$arguments" == *"vortex --root "* ]] || fail "the daemon ran \"$arguments\""
done
pass "the running daemon runs vortex --root for entry $INDEX"
as_user xscreensaver-command -deactivate >/dev/null
wait_for '[ "$(count_copies)" -eq 0 ]' 5 || fail "vortex still running after -deactivate"

cp "$FILE" "$E2E_TMP/after-first"
said=$(as_user "$program" --xscreensaver-add)
[ "$said" = "vortex is already in the programs of $FILE; nothing changed." ] ||
  fail "a second run said: $said"
cmp -s "$FILE" "$E2E_TMP/after-first" || fail "a second run changed the file"
[ "$(grep -c 'vortex --root' "$FILE")" -eq 1 ] || fail "vortex is listed more than once"
pass "a second run keeps one entry: $said"

sleep 1
said=$(as_user "$program" --xscreensaver-remove)
[ "$said" = "Removed vortex from the programs of $FILE ($SYSTEM programs are left)." ] ||
  fail "remove said: $said"
! grep -q "vortex --root" "$FILE" || fail "vortex is still in the file"
# The list came with vortex and goes with it: xscreensaver's own is followed again.
! grep -qi '^programs' "$FILE" || fail "the list vortex added is still there"
[ "$(stat -c '%U %a' "$FILE")" = "$HOST_USER $(stat -c '%a' "$E2E_TMP/after-first")" ] ||
  fail "the file changed its owner or mode: $(stat -c '%U %a' "$FILE")"
[ -z "$(find "$HOST_HOME" -maxdepth 1 -name '.xscreensaver.tmp-*')" ] || fail "a temporary is left"
pass "remove takes it out with the list it brought"

# The running daemon rereads the list: entry $INDEX is gone with vortex.
as_user xscreensaver-command -select "$INDEX" >/dev/null 2>&1 || true
sleep 2
[ "$(count_copies)" -eq 0 ] || fail "the daemon still runs vortex after the remove"
pass "the running daemon no longer runs vortex"
if grep -i "crash" "$LOG"; then fail "the daemon logged a crash"; fi
kill "$DAEMON_PID"
wait "$DAEMON_PID" 2>/dev/null || true
