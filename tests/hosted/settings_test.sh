#!/usr/bin/env bash
# One settings store: what the dialog (vortex /C) applies is what hosted mode starts
# from, and hosted mode's options override it. Speed shows it plainly: at Speed 1000
# a step draws each head a thousand times, so for seconds no trail appears; at 6 the
# trails cover the window within a second or two. Hosted mode never writes the file,
# and without one it runs with the defaults and creates none.
#   settings_test.sh path/to/vortex
E2E_SIZE=1024x768
source "$(dirname "$0")/hosted_lib.sh"

SETTINGS="$XDG_CONFIG_HOME/vortex/VortexS.txt"
TEXT1="92 105"  # the Speed box, in window pixels (twips / 15)
dialog_window() { xdotool search --name '^Screen Saver$' 2>/dev/null | head -n 1; }

# The dialog sets Speed to $1 and applies it; Done ends it.
apply_speed() {
  "$VORTEX" /C &
  local pid=$!
  wait_for '[ -n "$(dialog_window)" ]' || fail "no \"Screen Saver\" window"
  local wid
  wid=$(dialog_window)
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool mousemove --window "$wid" $TEXT1 click 1
  xdotool key --delay 20 End BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 20 "$1"
  xdotool key alt+a
  wait_for "grep -q '^$1,' '$SETTINGS' 2>/dev/null" 5 ||
    fail "the dialog did not write Speed $1: $(cat "$SETTINGS" 2>/dev/null)"
  xdotool key alt+o
  wait_for "! kill -0 $pid 2>/dev/null" 5 || fail "Done did not end the dialog"
}

start_host_window 800 600
rain_green() {
  import -window "$HOST_WINDOW" "$E2E_TMP/now.png" 2>/dev/null &&
    green_pixels "$E2E_TMP/now.png" 0 0 800 600
}
# Fails unless the window fills with trails within 20 s.
expect_trails() {
  wait_for '[ "$(rain_green)" -gt 3000 ]' 20 || fail "$1: no trails ($(rain_green) green pixels)"
  pass "$1: trails ($(rain_green) green pixels)"
}
# Ends the run; a new host window makes sure the next run's pixels are its own.
stop_vortex() {
  kill "$VORTEX_PID" "$HOST_PID"
  wait "$VORTEX_PID" "$HOST_PID" 2>/dev/null || true
  start_host_window 800 600
}

apply_speed 1000
cp "$SETTINGS" "$E2E_TMP/written"
pass "the dialog wrote $(tr -d '\r' <"$SETTINGS")"

start_vortex -window-id "$HOST_WINDOW"
sleep 3
running "$VORTEX_PID" || fail "hosted mode ended: $(stderr_of "$VORTEX_PID")"
green=$(rain_green)
[ "$green" -lt 300 ] || fail "Speed 1000 from the file: $green green pixels after 3 s"
pass "hosted mode runs at the file's Speed 1000: $green green pixels after 3 s"
stop_vortex
cmp -s "$SETTINGS" "$E2E_TMP/written" || fail "hosted mode changed the settings file"
[ "$(ls -A "$(dirname "$SETTINGS")")" = VortexS.txt ] || fail "files beside the settings file"

# The option overrides the file's Speed, and only that.
start_vortex -window-id "$HOST_WINDOW" --speed 6
expect_trails "--speed 6 over the file's 1000"
stop_vortex

apply_speed 6
start_vortex -window-id "$HOST_WINDOW"
expect_trails "the dialog's Speed 6 with no option"
stop_vortex

rm -r "$(dirname "$SETTINGS")"
start_vortex -window-id "$HOST_WINDOW"
expect_trails "no settings file: the defaults"
stop_vortex
[ ! -e "$SETTINGS" ] || fail "hosted mode created the settings file"
pass "without a settings file hosted mode creates none"
