#!/usr/bin/env bash
# vortex /S on a headless sway whose outputs have fractional scales (1.5, 1.25 and
# 1.75), which sway 1.7 reports to clients as the integer scale 2: the rain must cover
# each output whole, in its real pixels, every pixel of it an exact block of the
# fitted 800x600 picture (no soft edges from a buffer the compositor shrinks); a move
# of the pointer there counts real pixels with their fractions.
#   usage: fractional_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/lib.sh"

start_sway 1440x900@1.5 800x600@1.25 1400x1050@1.75

# PNG $1 of an output of $2 x $3 real pixels read against the 800x600 picture fitted
# into it (scaled by the
# smaller ratio, centred, margins black), nearest canvas pixel: prints how many pixels
# differ from the first pixel of their block, how many are not black in the margins,
# how many show sway's red background or blue bar, the number of colours, and the
# picture's pixels (x and y) furthest right and down that are green.
read_picture() {
  local width height
  width=$(identify -format %w "$1") height=$(identify -format %h "$1")
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 | awk -v CW="$width" -v CH="$height" \
    -v W="$2" -v H="$3" '
    function first(s, dest, source) { return int((s * dest + source - 1) / source) }
    { p[NR - 1] = $1 " " $2 " " $3; if ($2 >= 100) green[NR - 1] = 1 }
    END {
      f = W / 800; if (H / 600 < f) f = H / 600
      dw = int(800 * f + 0.5); dh = int(600 * f + 0.5)
      left = int((W - dw) / 2); top = int((H - dh) / 2)
      for (y = 0; y < CH; y++) for (x = 0; x < CW; x++) {
        v = p[y * CW + x]
        if (!(v in seen)) { seen[v] = 1; colours++ }
        if (v == "255 0 0" || v == "0 0 255") foreign++
        if (x < left || x >= left + dw || y < top || y >= top + dh) {
          if (v != "0 0 0") margin++
          continue
        }
        sx = int((x - left) * 800 / dw); sy = int((y - top) * 600 / dh)
        if (v != p[(top + first(sy, dh, 600)) * CW + left + first(sx, dw, 800)]) differ++
        if ((y * CW + x) in green) { if (x > gx) gx = x; if (y > gy) gy = y }
      }
      printf "%d %d %d %d %d %d\n", differ, margin, foreign, colours, gx, gy
    }'
}

start_vortex /S
run=$VORTEX_PID
for output in 1 2 3; do
  wait_for "rain_moves_on $output" 20 || fail "no moving rain on output $output"
done
for output in 1 2 3; do
  w=${OUTPUT_W[$((output - 1))]} h=${OUTPUT_H[$((output - 1))]}
  # Green reaches the picture's last fifth in both directions within a few seconds.
  for _ in 1 2 3 4 5; do
    shot "$output" "$WL_TMP/fraction$output.png"
    # sway rounds the logical size down: the capture may lack the last row or column.
    size=$(identify -format '%w %h' "$WL_TMP/fraction$output.png")
    [ $((w - ${size% *})) -le 1 ] && [ $((h - ${size#* })) -le 1 ] ||
      fail "output $output captured at $size, not in its real pixels ${w}x$h"
    read -r differ margin foreign colours gx gy < <(read_picture "$WL_TMP/fraction$output.png" "$w" "$h")
    [ "$gx" -ge $((w * 4 / 5)) ] && [ "$gy" -ge $((h * 4 / 5)) ] && break
    sleep 1
  done
  what="output $output (${w}x$h)"
  [ "$differ" -eq 0 ] || fail "$what: $differ pixels are not exact blocks of the picture"
  [ "$margin" -eq 0 ] || fail "$what: $margin pixels of the margins are not black"
  [ "$foreign" -eq 0 ] || fail "$what: $foreign pixels of sway's background or bar show"
  [ "$colours" -le 16 ] || fail "$what: $colours colours, the picture has a few"
  [ "$gx" -ge $((w * 4 / 5)) ] && [ "$gy" -ge $((h * 4 / 5)) ] ||
    fail "$what: no rain in the lower right of the picture (the furthest at $gx,$gy)"
  pass "output $output, ${w}x$h at a fractional scale: covered, every pixel an exact block of the picture ($colours colours)"
done
running "$run" || fail "the run ended: $(stderr_of "$run")"
[ -z "$(stderr_of "$run")" ] || fail "the run wrote: $(stderr_of "$run")"
kill "$run"
wait "$run" 2>/dev/null || true

# The pointer over the output at 1.25 (logical 640x480 at x 960) counts its real pixels
# with their fractions: a move of one logical unit (1.25 pixels) leaves a run going, and
# two more (2.5 pixels) end it, although whole pixels rounded down would see 125, 126 and
# 128, a move of 2.
as_user swaymsg seat - cursor set 1060 200 >/dev/null
start_vortex /S
run=$VORTEX_PID
wait_for "rain_moves_on 2" 20 || fail "no moving rain on output 2"
as_user swaymsg seat - cursor move 1 0 >/dev/null
sleep 0.5
running "$run" || fail "a move of 1.25 pixels ended the run: $(stderr_of "$run")"
as_user swaymsg seat - cursor move 2 0 >/dev/null
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
pass "at scale 1.25 a move of 1.25 pixels leaves the run going, one of 2.5 pixels ends it"
