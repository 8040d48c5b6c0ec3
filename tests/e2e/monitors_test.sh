#!/usr/bin/env bash
# A run on two monitors side by side: a 1024 x 768 primary and a 3200 x 2560 one to
# its right, where the 800 x 600 design screen is scaled 4 times, centred, with black
# bands above and below. The pointer rests on the primary from before the start, as
# on an idle desktop. Checked: rain on both within 6 s of the start, both change
# within a second, black outside each fitted area, and the mouse rule in the second
# monitor's own pixels: moves of 2 never end the run, a move of 3 does.
E2E_MONITORS=${E2E_MONITORS:-1024x768+3200x2560}
source "$(dirname "$0")/lib.sh"

# The pictures, "x y width height": the second one is 3200 x 2400 at x 1024, y 80.
FIRST="0 0 1024 768"
SECOND="1024 80 3200 2400"

[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] || fail "the X server shows no two monitors"
xdotool mousemove 500 500
sleep 0.5
start_vortex /S
run=$VORTEX_PID
wait_for both_rain 6 || fail "no rain on both monitors 6 s after the start"
pass "rain on both monitors within 6 s"

sleep 1
screenshot "$E2E_TMP/a.png"
sleep 1
screenshot "$E2E_TMP/b.png"
[ "$(pixels_changed "$E2E_TMP/a.png" "$E2E_TMP/b.png" $FIRST)" -gt 0 ] || fail "the primary's rain stands still"
[ "$(pixels_changed "$E2E_TMP/a.png" "$E2E_TMP/b.png" $SECOND)" -gt 0 ] ||
  fail "the second monitor's rain stands still"
pass "both rains move"

[ "$(brightest "$E2E_TMP/b.png" 1024 0 3200 80)" -le 10 ] || fail "the band above the picture is not black"
[ "$(brightest "$E2E_TMP/b.png" 1024 2480 3200 80)" -le 10 ] || fail "the band below the picture is not black"
pass "black outside the second monitor's picture"

running "$run" || fail "the run ended while the pointer rested"
# Onto the second monitor: the first move only takes its place.
xdotool mousemove 2000 1000
for _ in $(seq 20); do xdotool mousemove_relative --sync -- 2 0; done
for _ in $(seq 20); do xdotool mousemove_relative --sync -- 0 -2; done
sleep 0.5
running "$run" || fail "moves of 2 pixels on the second monitor (scale 4) ended the run"
pass "moves of 2 pixels on the 4-times-scaled monitor leave the run going"

xdotool mousemove_relative --sync -- 3 0
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
pass "a move of 3 pixels on the second monitor ends the run"
