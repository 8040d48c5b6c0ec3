#!/usr/bin/env bash
# One second-copy rule for every copy of a user on a display: the lock's place comes
# from the user, not the environment, so a copy started without XDG_RUNTIME_DIR (or
# with another HOME) still finds the lock of one started with it; and where no lock
# can be had at all, an untitled window of another program does not stop the saver,
# and a second copy finds the first among the processes, under any name of the
# display, and says why it ends.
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

# A user of no account in the password database (so of no home) whose /run/user
# folder is missing: no lock at all.
stranger=64999
while getent passwd "$stranger" >/dev/null || [ -e "/run/user/$stranger" ]; do
  stranger=$((stranger - 1))
done
as_stranger() {
  STRANGER_RUNS=$((STRANGER_RUNS + 1))
  STRANGER_ERR=$E2E_TMP/stranger-$STRANGER_RUNS.err
  setpriv --reuid "$stranger" --regid "$stranger" --clear-groups \
    env -u XDG_RUNTIME_DIR HOME=/nonexistent XDG_CONFIG_HOME="$E2E_TMP/stranger" "$@" "$VORTEX" /S \
    2>"$STRANGER_ERR" &
  VORTEX_PID=$!
}
STRANGER_RUNS=0
mkdir -p "$E2E_TMP/stranger" && chown "$stranger" "$E2E_TMP/stranger"
# Most desktops have windows with no title; here one of another program.
cc -o "$E2E_TMP/host_window" "$(dirname "$0")/../hosted/host_window.c" -lX11
"$E2E_TMP/host_window" 20 20 >"$E2E_TMP/window" &
wait_for "grep -q . '$E2E_TMP/window'" 10 || fail "the untitled window did not appear"
xprop -id "$(head -n1 "$E2E_TMP/window")" -remove WM_NAME
saver_window_shown || fail "the stray window has a title"
as_stranger
first=$VORTEX_PID
wait_for "top_windows | grep -c '(has no name)' | grep -qx 2" 15 ||
  fail "no saver window for the stranger: $(cat "$STRANGER_ERR")"
running "$first" || fail "without a lock the first copy ended: $(cat "$STRANGER_ERR")"
pass "without a lock an untitled window of another program does not stop the saver"
for name in "$DISPLAY" "unix$DISPLAY"; do
  as_stranger DISPLAY="$name"
  wait_exit "$VORTEX_PID" 10
  [ "$EXIT_STATUS" -eq 0 ] || fail "without a lock the second copy ended with status $EXIT_STATUS"
  running "$first" || fail "the second copy ended the first"
  [ "$(wc -l <"$STRANGER_ERR")" -eq 1 ] &&
    grep -q "another copy (process $first) runs the saver on this display" "$STRANGER_ERR" ||
    fail "the second copy on $name said: $(cat "$STRANGER_ERR")"
done
pass "without a lock a second copy finds the first by its process: $(cat "$STRANGER_ERR")"
