#!/usr/bin/env bash
# Input during the loader does nothing; once the rain runs, a click does nothing and a
# modifier key alone ends the run with status 0. On a wide screen the logical
# 800 x 600 is scaled to the full height and centred, the margins black.
E2E_SIZE=${E2E_SIZE:-1280x720}
source "$(dirname "$0")/lib.sh"

start_vortex /S
run=$VORTEX_PID
wait_for loader_window_shown 10 || fail "no loader window"
sleep 0.5
xdotool key x mousemove_relative -- 40 40
sleep 0.5
running "$run" || fail "input during the loader ended the run"
pass "a key and a mouse move during the loader do nothing"

wait_for saver_window_shown 10 || fail "the rain did not start"
sleep 2
screenshot "$E2E_TMP/rain.png"
read -r sx sy sw sh < <(to_screen 0 0 800 600)
[ "$sx" -gt 0 ] || fail "expected side margins on a $E2E_SIZE screen"
[ "$(channel_max "$E2E_TMP/rain.png" G 0 0 "$sx" "$SCREEN_HEIGHT")" -eq 0 ] || fail "left margin not black"
[ "$(channel_max "$E2E_TMP/rain.png" G $((sx + sw)) 0 "$sx" "$SCREEN_HEIGHT")" -eq 0 ] ||
  fail "right margin not black"
[ "$(channel_max "$E2E_TMP/rain.png" G "$sx" "$sy" "$sw" "$sh")" -ge 150 ] || fail "no rain"
pass "the rain fills the height, centred, margins black"

xdotool click 1 click 3
sleep 0.5
running "$run" || fail "a click without movement ended the run"
pass "a click without movement does nothing"

xdotool key shift
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
[ -z "$(stderr_of "$run")" ] || fail "the run wrote: $(stderr_of "$run")"
pass "Shift alone ends the run with status 0"
