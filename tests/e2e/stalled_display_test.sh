#!/usr/bin/env bash
# SIGTERM ends vortex while its X server is stopped (SIGSTOP), without waiting for
# the server to answer again: Xlib waits on a stalled server deaf to signals, so the
# end cannot wait for the event loop. Hosted, the daemon expects the end within
# 100 ms; a run gives itself half a second to restore the cursor first. The time it
# took is printed, not judged.
#   stalled_display_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"
trap 'kill -CONT "$XVFB_PID" 2>/dev/null || true; e2e_cleanup' EXIT

# The run waits out its loader (about five seconds) first: the rain puts far more.
for mode in -root:2 /S:8; do
  start_vortex "${mode%:*}"
  sleep "${mode#*:}"  # drawing, its puts in flight
  mode=${mode%:*}
  kill -STOP "$XVFB_PID"
  sleep 2  # long enough for vortex to wait on the stopped server
  running "$VORTEX_PID" || fail "vortex $mode ended before the signal: $(stderr_of "$VORTEX_PID")"
  started=$(date +%s%N)
  kill -TERM "$VORTEX_PID"
  timeout 10 tail --pid="$VORTEX_PID" -s 0.005 -f /dev/null ||
    fail "vortex $mode did not end while the server was stopped"
  took=$((($(date +%s%N) - started) / 1000000))
  kill -CONT "$XVFB_PID"
  wait_exit "$VORTEX_PID" 1
  [ "$EXIT_STATUS" -eq 143 ] || fail "vortex $mode: status $EXIT_STATUS, $(stderr_of "$VORTEX_PID")"
  pass "vortex $mode ended by SIGTERM with its display stopped (in ${took} ms): $(stderr_of "$VORTEX_PID")"
done
