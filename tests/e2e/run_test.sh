#!/usr/bin/env bash
# One saver run, checked along the way: the loader, the settings file the run creates,
# a second copy, the rain, and the mouse rule that ends it.
# At 800 x 600 the screen is the logical one, so a move of 2 is exactly 2 pixels.
E2E_SIZE=${E2E_SIZE:-800x600}
source "$(dirname "$0")/lib.sh"

start_vortex /S
run=$VORTEX_PID

# The loader: the title banner (green) and the loading bar (white letters, green
# glyphs) at their places on the logical screen, black around them.
wait_for loader_window_shown 10 || fail "no loader window"
sleep 1
screenshot "$E2E_TMP/loader.png"
read -r x y w h < <(to_screen 192 142 410 58)
[ "$(channel_max "$E2E_TMP/loader.png" G "$x" "$y" "$w" "$h")" -ge 150 ] || fail "no green banner"
read -r x y w h < <(to_screen 288 200 222 62)
[ "$(channel_max "$E2E_TMP/loader.png" R "$x" "$y" "$w" "$h")" -ge 200 ] || fail "no loading bar"
read -r x y w h < <(to_screen 0 300 500 280)
[ "$(channel_max "$E2E_TMP/loader.png" G "$x" "$y" "$w" "$h")" -le 10 ] ||
  fail "the loader is not black below the bar"
saver_window_shown && fail "the saver window appeared during the loader"
pass "the loader shows the banner and the loading bar on black"

printf '6,1000,1000,1.24,5\r\n' | cmp -s - "$SETTINGS_FILE" ||
  fail "settings file: $(od -c "$SETTINGS_FILE" 2>&1 | head -3)"
pass "the first run created the default settings file"

wait_for saver_window_shown 10 || fail "the rain did not start"
windows_before=$(top_windows | wc -l)
start_vortex /S
wait_exit "$VORTEX_PID" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the second copy ended with status $EXIT_STATUS"
[ "$(top_windows | wc -l)" -eq "$windows_before" ] || fail "the second copy showed a window"
running "$run" || fail "the second copy ended the first"
pass "a second copy ends at once with status 0 while the first runs"

# Streams cross the screen in about two seconds; after four, trails are everywhere.
sleep 4
screenshot "$E2E_TMP/rain.png"
read -r sx sy sw sh < <(to_screen 0 0 800 600)
for band in 0 1 2; do
  for half in 0 1; do
    green=$(channel_max "$E2E_TMP/rain.png" G $((sx + half * sw / 2)) $((sy + band * sh / 3)) \
      $((sw / 2)) $((sh / 3)))
    [ "$green" -ge 150 ] || fail "no rain in third $band, half $half (green $green)"
  done
done
pass "green rain across the screen"

# Every window of the run names vortex.desktop, whose icon shells show for it.
windows=$(top_windows | grep -E '"Form1"|\(has no name\)' | awk '{ print $1 }')
[ -n "$windows" ] || fail "no window of the run"
for window in $windows; do
  xprop -id "$window" WM_CLASS | grep -qx 'WM_CLASS(STRING) = "vortex", "vortex"' ||
    fail "window $window: $(xprop -id "$window" WM_CLASS)"
done
pass "the run's windows have the class vortex"

# A run loads no part of the settings dialog: neither its module nor FLTK.
! grep -E 'vortex-dialog|libfltk' "/proc/$run/maps" >/dev/null ||
  fail "the run mapped the dialog: $(grep -oE '[^/]*(vortex-dialog|libfltk)[^ ]*' "/proc/$run/maps" | sort -u)"
pass "the run maps none of the dialog's libraries"

# One motion event per xdotool move: --sync waits until each move has landed.
moves() {
  local dx=$1 dy=$2 count=$3 args=()
  for _ in $(seq "$count"); do args+=(mousemove_relative --sync -- "$dx" "$dy"); done
  xdotool "${args[@]}"
}
where() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }
read -r x0 y0 < <(where)
moves 2 0 40
moves 0 2 40
moves -2 -2 20
read -r x1 y1 < <(where)
[ $((x1 - x0)) -eq 40 ] && [ $((y1 - y0)) -eq 40 ] ||
  fail "the pointer did not go where it was sent ($x0,$y0 -> $x1,$y1)"
sleep 0.5
running "$run" || fail "moves of 2 pixels ended the run"
pass "100 moves of 2 pixels (40 across, 40 down, 20 diagonal) leave the run going"

moves 3 0 1
wait_exit "$run" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS"
[ -z "$(stderr_of "$run")" ] || fail "the run wrote: $(stderr_of "$run")"
pass "a move of 3 pixels ends the run with status 0"
