#!/usr/bin/env bash
# vortex.scr under wine, on a private Xvfb and in a fresh wine prefix:
# - "/P 4711" ends at once with status 0, shows nothing and leaves the settings alone;
# - "/S" shows the loader, then the rain, scaled to the wide screen with black
#   margins, writes the default settings file to C:\Windows\VortexS.txt, refuses a
#   second copy, and ends with status 0 on a key and on a mouse movement;
# - "/C" opens "Screen Saver"; Alt+A writes the file, Alt+O ends with status 0.
# Usage: tests/win/wine_test.sh path/to/vortex.scr
# Most of its time is the first start of the prefix (wineboot).
E2E_SIZE=${E2E_SIZE:-1280x720}
SCR=$(readlink -f "${1:-}")
VORTEX=$SCR
source "$(dirname "$0")/../e2e/lib.sh"

export WINEPREFIX="$E2E_TMP/prefix" WINEARCH=win64 WINEDEBUG=-all
# No prompts to install Mono or Gecko: the saver needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
SETTINGS_FILE="$WINEPREFIX/drive_c/windows/VortexS.txt"
# Whether the settings file holds exactly this text.
settings_are() { printf '%s' "$1" | cmp -s - "$SETTINGS_FILE"; }

trap 'wineserver -k 2>/dev/null || true; e2e_cleanup' EXIT

# Starts vortex.scr under wine in the background; its pid in SCR_PID.
start_scr() {
  E2E_RUNS=$((E2E_RUNS + 1))
  local err="$E2E_TMP/scr-$E2E_RUNS.err"
  wine "$SCR" "$@" 2>"$err" &
  SCR_PID=$!
  E2E_STDERR[$SCR_PID]=$err
}
# Windows of vortex.scr only: wine's own desktop windows have no title either.
scr_windows() { top_windows | grep '"vortex.scr"' || true; }
loader_shown() { scr_windows | grep '"Form1"' >/dev/null; }
# The untitled window that covers the screen, beside the loader, which stays. Wine
# names a window only after making it, so the loader alone is untitled for a moment;
# and it may give the process small untitled windows of its own.
saver_shown() {
  loader_shown &&
    scr_windows | grep "(has no name).* ${SCREEN_WIDTH}x${SCREEN_HEIGHT}+0+0" >/dev/null
}
dialog_shown() { scr_windows | grep '"Screen Saver"' >/dev/null; }

# One wine server for the whole script, so that each start of a program is quick.
mkdir -p "$WINEPREFIX"
wineserver -p
timeout 300 wineboot --init >"$E2E_TMP/wineboot.log" 2>&1 || {
  cat "$E2E_TMP/wineboot.log" >&2
  fail "wineboot did not set up the prefix"
}
pass "prefix ready"

status=0
timeout 60 wine "$SCR" /P 4711 || status=$?
[ "$status" -eq 0 ] || fail "/P ended with status $status"
[ -z "$(scr_windows)" ] || fail "/P left a window"
[ ! -e "$SETTINGS_FILE" ] || fail "/P touched the settings file"
pass "/P ends at once with status 0 and touches nothing"

start_scr /S
run=$SCR_PID
wait_for loader_shown 60 || fail "no loader window"
settings_are $'6,1000,1000,1.24,5\r\n' || fail "settings file: $(od -c "$SETTINGS_FILE")"
pass "the run wrote the default settings to C:\\Windows\\VortexS.txt"

wait_for saver_shown 30 || fail "the rain did not start"
sleep 2
screenshot "$E2E_TMP/rain.png"
read -r sx sy sw sh < <(to_screen 0 0 800 600)
[ "$(channel_max "$E2E_TMP/rain.png" G 0 0 "$sx" "$SCREEN_HEIGHT")" -eq 0 ] ||
  fail "left margin not black"
[ "$(channel_max "$E2E_TMP/rain.png" G $((sx + sw)) 0 "$sx" "$SCREEN_HEIGHT")" -eq 0 ] ||
  fail "right margin not black"
[ "$(channel_max "$E2E_TMP/rain.png" G "$sx" "$sy" "$sw" "$sh")" -ge 150 ] || fail "no rain"
pass "the rain runs, scaled to the height, margins black"

status=0
timeout 60 wine "$SCR" /S || status=$?
[ "$status" -eq 0 ] || fail "a second copy ended with status $status"
running "$run" || fail "the first copy ended"
pass "a second copy ends at once"

xdotool key shift
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
wait_for '! saver_shown' 10 || fail "the saver window stayed"
pass "Shift ends the run with status 0"

# The pointer rests where the first moves go: the first event of the saver window
# only takes its place.
xdotool mousemove 300 300
start_scr /S
run=$SCR_PID
wait_for saver_shown 60 || fail "the rain did not start"
sleep 1
xdotool mousemove 302 302
sleep 0.5
running "$run" || fail "a move of 2 pixels ended the run"
xdotool mousemove 400 400
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
pass "a small move keeps the run, a large one ends it with status 0"

start_scr /C
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "no window titled \"Screen Saver\""
pass "/C opens \"Screen Saver\""
window=$(xdotool search --name '^Screen Saver$' | head -n1)
# No window manager gives it the keyboard: the test does, once the window is mapped.
wait_for "xwininfo -id $window | grep -q IsViewable" 20 || fail "the dialog is not mapped"
xdotool windowfocus --sync "$window"
sleep 0.5
printf 'garbage' >"$SETTINGS_FILE"
xdotool key alt+a
wait_for "settings_are $'6,,,1.24,5\\r\\n'" 10 ||
  fail "Alt+A did not apply: $(od -c "$SETTINGS_FILE")"
pass "Alt+A applies the settings"
xdotool key alt+o
wait_exit "$dialog" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "Done ended with status $EXIT_STATUS"
pass "Alt+O ends with status 0"
