#!/usr/bin/env bash
# vortex.scr on two monitors under wine: Xorg's dummy driver gives wine a 1024 x 768
# primary and a 1280 x 1024 monitor to its right (Xvfb would show wine only one).
# The pointer rests on the primary from before the start. Checked: a window and a
# moving rain on each monitor, black bands above and below the second one's picture
# (800 x 600 at 1.6, 32 rows each), and the mouse rule over the second monitor:
# moves of 2 pixels keep the run, a move of 3 ends it with status 0.
# Usage: tests/win/wine_monitors_test.sh path/to/vortex.scr
E2E_MONITORS=${E2E_MONITORS:-1024x768+1280x1024}
source "$(dirname "$0")/lib.sh"
start_wine

# The pictures, "x y width height".
FIRST="0 0 1024 768"
SECOND="1024 32 1280 960"

xdotool mousemove 500 500
start_scr /S
run=$SCR_PID
wait_for both_rain 60 || fail "no rain on both monitors"
scr_windows | grep -q "(has no name).* 1280x1024+1024+0" || fail "no window covers the second monitor"
pass "a window and a rain on each monitor"

screenshot "$E2E_TMP/a.png"
sleep 1
screenshot "$E2E_TMP/b.png"
[ "$(pixels_changed "$E2E_TMP/a.png" "$E2E_TMP/b.png" $SECOND)" -gt 0 ] || fail "the second rain stands still"
[ "$(brightest "$E2E_TMP/b.png" 1024 0 1280 32)" -le 10 ] || fail "the band above is not black"
[ "$(brightest "$E2E_TMP/b.png" 1024 992 1280 32)" -le 10 ] || fail "the band below is not black"
pass "the second rain moves, black above and below its picture"

running "$run" || fail "the run ended while the pointer rested"
xdotool mousemove 1600 500
sleep 0.5
for _ in $(seq 10); do xdotool mousemove_relative --sync -- 2 0; sleep 0.05; done
sleep 0.5
running "$run" || fail "moves of 2 pixels on the second monitor ended the run"
xdotool mousemove_relative --sync -- 3 0
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
pass "moves of 2 pixels over the second monitor keep the run, a move of 3 ends it"
