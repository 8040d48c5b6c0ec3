#!/usr/bin/env bash
# A signal or a lost display ends a run cleanly: one line on stderr and a non-zero
# status, not a crash.
source "$(dirname "$0")/lib.sh"

for signal in TERM INT HUP; do
  start_vortex /S
  wait_for loader_window_shown 10 || fail "no loader window"
  kill -s "$signal" "$VORTEX_PID"
  wait_exit "$VORTEX_PID" 3
  number=$(kill -l "$signal")
  [ "$EXIT_STATUS" -eq $((128 + number)) ] || fail "SIG$signal: status $EXIT_STATUS"
  [ "$(stderr_of "$VORTEX_PID" | wc -l)" -eq 1 ] &&
    stderr_of "$VORTEX_PID" | grep -q "^vortex: ended by signal $number " ||
    fail "SIG$signal: $(stderr_of "$VORTEX_PID")"
  pass "SIG$signal ends the run with one line and status $EXIT_STATUS"
done

# Last, as it takes the display away: a lost display ends the run the same way.
start_vortex /S
wait_for loader_window_shown 10 || fail "no loader window"
kill "$XVFB_PID"
wait_exit "$VORTEX_PID" 3
[ "$EXIT_STATUS" -eq 1 ] || fail "lost display: status $EXIT_STATUS"
[ "$(stderr_of "$VORTEX_PID")" = "vortex: lost the connection to the display" ] ||
  fail "lost display: $(stderr_of "$VORTEX_PID")"
pass "a lost display ends the run with one line and status 1"
