#!/usr/bin/env bash
# vortex /S on a headless sway with two outputs side by side, in each of the cases:
#   layer    1024x768 and 800x600, layer-shell overlay surfaces
#   scale2   1600x1200 at scale 2 and 800x600: the rain drawn in real pixels
#   xdg      1280x720 and 800x600, xdg-shell fullscreen toplevels (forced)
# Checked along the way: the loader on the first output, black on the second; rain
# that moves on both, the backgrounds and bar covered, margins black; a second copy
# ends at once; pointer moves of 2 pixels keep the run and one of 3 ends it; an output
# removed and added again; a key (a modifier alone, or a letter) ends a run.
#   usage: sway_test.sh CASE path/to/vortex path/to/virtual_pointer
# SCREENSHOT=file.png keeps a picture of both outputs in the rain (the README's).
CASE=${1:?usage: $0 layer|scale2|xdg path/to/vortex path/to/virtual_pointer}
shift
source "$(dirname "$0")/lib.sh"

case $CASE in
  layer) start_sway 1024x768 800x600 ;;
  scale2) start_sway 1600x1200@2 800x600 ;;
  xdg) export VORTEX_WAYLAND_SHELL=xdg; start_sway 1280x720 800x600 ;;
  *) fail "unknown case $CASE" ;;
esac

# Where logical rectangle "x y w h" of the 800x600 screen lies on output $1.
on_output() {
  awk -v o="$1" -v x="$2" -v y="$3" -v w="$4" -v h="$5" -v pw="${OUTPUT_W[$(($1 - 1))]}" \
    -v ph="${OUTPUT_H[$(($1 - 1))]}" 'BEGIN {
      s = pw / 800; if (ph / 600 < s) s = ph / 600
      ox = int((pw - 800 * s) / 2 + 0.5); oy = int((ph - 600 * s) / 2 + 0.5)
      printf "%d %d %d %d\n", ox + x * s, oy + y * s, w * s, h * s }'
}
black() { [ "$(max_in "$1" "$2" R)" -le 10 ] && [ "$(max_in "$1" "$2" G)" -le 10 ] &&
  [ "$(max_in "$1" "$2" B)" -le 10 ]; }

# The loader's banner and bar on the first output, black around them and over the
# bar's place; the second output black.
loader_shown() {
  shot 1 "$WL_TMP/loader1.png"
  shot 2 "$WL_TMP/loader2.png"
  [ "$(max_in "$WL_TMP/loader1.png" "$(on_output 1 192 142 410 58)" G)" -ge 150 ] &&
    [ "$(max_in "$WL_TMP/loader1.png" "$(on_output 1 288 200 222 62)" R)" -ge 200 ] &&
    black "$WL_TMP/loader1.png" "$(on_output 1 0 300 500 280)" &&
    black "$WL_TMP/loader1.png" "0 0 ${OUTPUT_W[0]} 20" &&
    black "$WL_TMP/loader2.png" "$(whole 2)"
}

start_vortex /S
run=$VORTEX_PID
wait_for loader_shown 10 || fail "no loader on the first output, or the second not black"
pass "$CASE: the loader on the first output, the second black, the bar covered"

wait_for "rain_moves_on 1" 15 || fail "no moving rain on the first output"
wait_for "rain_moves_on 2" 5 || fail "no moving rain on the second output"
if [ "$CASE" = xdg ]; then
  # 800x600 on 1280x720: 960x720 in the middle, black margins of 160 on each side.
  black "$WL_TMP/rain1-b.png" "0 0 160 720" && black "$WL_TMP/rain1-b.png" "1120 0 160 720" ||
    fail "the margins are not black"
fi
[ "$(max_in "$WL_TMP/rain2-b.png" "$(whole 2)" B)" -lt 250 ] ||
  [ "$(max_in "$WL_TMP/rain2-b.png" "$(whole 2)" G)" -ge 250 ] || fail "the bar shows on the second output"
if [ -n "${SCREENSHOT:-}" ]; then
  as_user grim "$WL_TMP/home/both.png"
  cp "$WL_TMP/home/both.png" "$SCREENSHOT"
fi
pass "$CASE: green rain moving on both outputs$([ "$CASE" = xdg ] && echo ", black margins")"

if [ "$CASE" = scale2 ]; then
  # 800x600 on 1600x1200 real pixels: every pixel of the rain a crisp 2x2 block.
  convert "$WL_TMP/rain1-b.png" -sample 50% -sample 200% "$WL_TMP/doubled.png"
  differ=$(compare -metric AE "$WL_TMP/rain1-b.png" "$WL_TMP/doubled.png" null: 2>&1 || true)
  [ "${differ%% *}" -eq 0 ] || fail "the rain's pixels are not 2x2 blocks ($differ pixels differ)"
  [ "$(identify -format %w "$WL_TMP/rain1-b.png")" -eq 1600 ] || fail "not captured in real pixels"
  pass "scale2: the rain drawn in real pixels, each of its pixels a 2x2 block"
fi

start_vortex /S
wait_exit "$VORTEX_PID" 5
[ "$EXIT_STATUS" -eq 0 ] || fail "a second copy ended with status $EXIT_STATUS"
running "$run" || fail "the second copy ended the first"
pass "$CASE: a second copy ends at once with status 0"

if [ "$CASE" = layer ]; then
  as_user swaymsg output HEADLESS-2 disable >/dev/null
  sleep 1
  running "$run" || fail "removing an output ended the run: $(stderr_of "$run")"
  as_user swaymsg output HEADLESS-2 enable >/dev/null
  wait_for "rain_moves_on 2" 10 || fail "no rain on the output added again"
  running "$run" || fail "adding an output ended the run"
  pass "layer: an output removed and added again, covered with its own rain"
fi

# Moves of 2 real pixels keep the run, one of 3 (4 at scale 2) ends it; the cursor
# moves in sway's logical pixels.
step=2 last=3
[ "$CASE" = scale2 ] && step=1 last=2
for _ in $(seq 20); do as_user swaymsg seat - cursor move "$step" 0 >/dev/null; done
for _ in $(seq 20); do as_user swaymsg seat - cursor move 0 "$step" >/dev/null; done
sleep 0.5
running "$run" || fail "moves of 2 real pixels ended the run"
pass "$CASE: 40 pointer moves of 2 real pixels leave the run going"
as_user swaymsg seat - cursor move "$last" 0 >/dev/null
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
[ -z "$(stderr_of "$run")" ] || fail "the run wrote: $(stderr_of "$run")"
pass "$CASE: a move of more than 2 real pixels ends the run with status 0"

# A key ends a run once the rain is up: a modifier alone under layer shell, a letter
# under xdg-shell. wtype brings its own keyboard: it waits until the saver has it, or
# its key would be one held before the focus came, which does not count.
start_vortex /S
run=$VORTEX_PID
wait_for "rain_moves_on 1" 15 || fail "no rain in the second run"
if [ "$CASE" = layer ]; then as_user wtype -s 300 -k Shift_L; else as_user wtype -s 300 q; fi
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the key ended the run with status $EXIT_STATUS"
pass "$CASE: a key ends the run with status 0"
