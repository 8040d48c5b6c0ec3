#!/usr/bin/env bash
# One second-copy rule for every copy of a user on a display: the lock's place comes
# from the user, not the environment, so a copy started without XDG_RUNTIME_DIR (or
# with another HOME) still finds the lock of one started with it; and where no lock
# can be had at all, the window search finds the running copy's saver window.
#   lock_place_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"

start_vortex /S
first=$VORTEX_PID
wait_for loader_window_shown 10 || fail "no loader window"
env -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME HOME="$E2E_TMP/elsewhere" "$VORTEX" /S \
  2>"$E2E_TMP/second.err" &
second=$!
wait_exit "$second" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the copy without XDG_RUNTIME_DIR ended with status $EXIT_STATUS"
running "$first" || fail "the first copy ended"
pass "a copy started with another environment finds the first copy's lock and ends"
kill "$first"
wait_exit "$first" 3

# The user "nobody" has no /run/user folder and a home that does not exist: no lock.
as_nobody() {
  setpriv --reuid 65534 --regid 65534 --clear-groups \
    env -u XDG_RUNTIME_DIR HOME=/nonexistent XDG_CONFIG_HOME="$E2E_TMP/nobody" "$VORTEX" /S \
    2>>"$E2E_TMP/nobody.err" &
  VORTEX_PID=$!
}
mkdir -p "$E2E_TMP/nobody" && chown 65534 "$E2E_TMP/nobody"
as_nobody
first=$VORTEX_PID
wait_for saver_window_shown 15 || fail "no saver window for nobody: $(cat "$E2E_TMP/nobody.err")"
running "$first" || fail "without a lock the first copy ended: $(cat "$E2E_TMP/nobody.err")"
as_nobody
wait_exit "$VORTEX_PID" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "without a lock the second copy ended with status $EXIT_STATUS"
running "$first" || fail "the second copy ended the first"
pass "without a lock the window search finds the running copy"
