#!/usr/bin/env bash
# The settings dialog in a real X session: opening it with the configure switches,
# typing and Apply (button and Alt+A), a failed write, Defaults followed by Done.
#   dialog_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"

SETTINGS="$XDG_CONFIG_HOME/vortex/VortexS.txt"

# Places in window pixels (twips / 15) of the controls the test uses.
TEXT1="92 105"
TEXT4="92 129"
OPTION3="232 128"
APPLY="280 176"

dialog_window() { xdotool search --name '^Screen Saver$' 2>/dev/null | head -n 1; }

# Starts vortex with the given argument and waits for its dialog; sets PID and WID.
open_dialog() {
  "$VORTEX" "$@" &
  PID=$!
  wait_for '[ -n "$(dialog_window)" ]' || fail "no \"Screen Saver\" window for $*"
  WID=$(dialog_window)
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
}

# Waits for the dialog's process to end and checks it ended with status 0.
expect_ended() {
  local status=0 waited=0
  while kill -0 "$PID" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -ge 100 ] && fail "$1: the process did not end"
  done
  wait "$PID" || status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

click() { xdotool mousemove --window "$WID" $1 click 1; }

# Replaces the text of the box at the given place.
type_into() {
  click "$1"
  xdotool key --delay 20 End BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 20 "$2"
}

expect_file() {
  local expected
  expected=$(printf '%s\r\n' "$1" | od -An -c)
  wait_for "[ \"\$(od -An -c '$SETTINGS' 2>/dev/null)\" = \"\$expected\" ]" 5 ||
    fail "$2: file holds $(od -An -c "$SETTINGS" 2>/dev/null), expected $1 CR LF"
}

# /C opens the dialog; its load finds no file and writes the default line.
open_dialog /C
geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "357x269" ] || fail "client area $geometry, expected 357x269"
expect_file "6,1000,1000,1.24,5" "load without a file"
pass "/C opens \"Screen Saver\" (357x269) and the load writes the default line"

# Typing and Apply: Speed 2.5, 1024x768, 7 faders stored as 6.
type_into "$TEXT1" 2.5
type_into "$TEXT4" 7
click "$OPTION3"
click "$APPLY"
expect_file "2.5,,,1.6,6" "Apply"
pass "Apply writes what was typed, faders capped at 6"

# Alt+A with the focus in a text box applies too.
type_into "$TEXT1" 3
xdotool key alt+a
expect_file "3,,,1.6,6" "Alt+A"
pass "Alt+A applies"

# A write that fails is reported and the dialog stays open.
mv "$XDG_CONFIG_HOME/vortex" "$XDG_CONFIG_HOME/saved"
touch "$XDG_CONFIG_HOME/vortex"
xdotool key alt+a
wait_for '[ "$(xdotool search --name "^Screen Saver$" | wc -l)" -ge 2 ]' ||
  fail "no message after a failed write"
xdotool key Return
wait_for '[ "$(xdotool search --onlyvisible --name "^Screen Saver$" | wc -l)" -eq 1 ]' ||
  fail "the message did not close"
kill -0 "$PID" 2>/dev/null || fail "the dialog ended after a failed write"
rm "$XDG_CONFIG_HOME/vortex"
mv "$XDG_CONFIG_HOME/saved" "$XDG_CONFIG_HOME/vortex"
pass "a failed write is reported and the dialog stays open"

# Defaults, then Done: nothing is written and the process ends.
before=$(od -An -c "$SETTINGS")
xdotool key alt+d
sleep 0.3
xdotool key alt+o
expect_ended "Defaults then Done"
[ "$(od -An -c "$SETTINGS")" = "$before" ] || fail "Defaults then Done changed the file"
pass "Defaults then Done ends the process and writes nothing"

# The other spellings of the configure switch.
for argument in "/c:4711" "/C 4711"; do
  open_dialog "$argument"
  xdotool key alt+o
  expect_ended "$argument"
  pass "$argument opens the dialog"
done

# The dialog is a module of its own, loaded only for the settings: a program without
# it says so in words and ends with status 1. (A copy elsewhere would still find an
# installed module: the missing one is named.)
mkdir -p "$E2E_TMP/alone"
cp "$VORTEX" "$E2E_TMP/alone/vortex"
status=0
VORTEX_DIALOG_MODULE="$E2E_TMP/alone/vortex-dialog.so" "$E2E_TMP/alone/vortex" /C \
  2>"$E2E_TMP/alone.err" || status=$?
[ "$status" -eq 1 ] || fail "without its dialog module /C ended with status $status"
grep -q '^vortex: the settings dialog cannot be opened: .*vortex-dialog.so is missing$' \
  "$E2E_TMP/alone.err" || fail "without its dialog module: $(cat "$E2E_TMP/alone.err")"
pass "without its dialog module /C says so and ends with status 1"
