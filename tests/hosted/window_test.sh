#!/usr/bin/env bash
# How a hosted run ends: a signal kills it with that signal (xscreensaver logs any
# other end as a crash), the window going away ends it quietly, and a window that
# does not exist, or that nothing can be drawn into, is refused with one line and
# status 1.
#   window_test.sh path/to/vortex
source "$(dirname "$0")/hosted_lib.sh"

start_host_window 640 480

for signal in TERM INT HUP; do
  start_vortex -window-id "$HOST_WINDOW"
  wait_for "window_shows_green $HOST_WINDOW 640 480" 10 ||
    fail "no rain before SIG$signal"
  kill -s "$signal" "$VORTEX_PID"
  wait_exit "$VORTEX_PID" 3
  [ "$EXIT_STATUS" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $EXIT_STATUS"
done
pass "SIGTERM, SIGINT and SIGHUP end a hosted run by that signal"

start_vortex -window-id "$HOST_WINDOW"
sleep 1
kill "$HOST_PID"
wait_exit "$VORTEX_PID" 3
[ "$EXIT_STATUS" -eq 0 ] && [ -z "$(stderr_of "$VORTEX_PID")" ] ||
  fail "window gone: status $EXIT_STATUS, $(stderr_of "$VORTEX_PID")"
pass "the window going away ends the run quietly"

for id in "$HOST_WINDOW" 0x7ffffff; do  # the window just destroyed, one never made
  XSCREENSAVER_WINDOW=$id start_vortex -root
  wait_exit "$VORTEX_PID" 5
  [ "$EXIT_STATUS" -eq 1 ] && [ "$(stderr_of "$VORTEX_PID" | wc -l)" -eq 1 ] ||
    fail "no window $id: status $EXIT_STATUS, $(stderr_of "$VORTEX_PID")"
done
pass "a window that does not exist: one line, status 1 ($(stderr_of "$VORTEX_PID"))"

# An InputOnly window would be adopted with nothing shown; a DirectColor one would
# show the pixels through a colour map, garbled or black.
for kind in inputonly:InputOnly directcolor:DirectColor; do
  start_host_window 320 240 "${kind%%:*}"
  start_vortex -window-id "$HOST_WINDOW"
  wait_exit "$VORTEX_PID" 5
  [ "$EXIT_STATUS" -eq 1 ] && [ "$(stderr_of "$VORTEX_PID" | wc -l)" -eq 1 ] &&
    stderr_of "$VORTEX_PID" | grep -q "${kind#*:}" ||
    fail "${kind%%:*} window: status $EXIT_STATUS, $(stderr_of "$VORTEX_PID")"
  pass "${kind%%:*} window refused: $(stderr_of "$VORTEX_PID")"
  kill "$HOST_PID"
done
