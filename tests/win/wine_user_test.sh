#!/usr/bin/env bash
# vortex.scr for an account that cannot write the Windows folder, under wine: a Unix
# user other than root owns the prefix, and drive_c/windows is made read-only.
# - a run writes the default settings to the per-user copy,
#   %LOCALAPPDATA%\VirtualStore\windows\VortexS.txt (a folder named in letters outside
#   any one code page), and its rain shows the faders' darker shades;
# - the dialog's Apply writes Faders 0 there, and the next run reads it: no fader shade;
# - when that copy cannot be written, Apply shows an alert and the file is kept;
# - nothing is written to the Windows folder and no temporary file is left behind;
# - given a vortex.scr of the other bitness, that one makes the last run: a 32-bit
#   .scr in a 64-bit prefix (WoW64) finds the same per-user copy as a 64-bit one.
# Run as root, it makes the user "vortex-wine" and runs itself as that user.
# Usage: tests/win/wine_user_test.sh path/to/vortex.scr [path/to/other-bitness/vortex.scr]
set -euo pipefail
WINE_USER=vortex-wine

if [ "$(id -u)" -eq 0 ]; then
  id "$WINE_USER" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$WINE_USER"
  # The checkout may sit where that user cannot read: give it copies.
  copies=$(mktemp -d)
  trap 'rm -rf "$copies"' EXIT
  cp -r "$(dirname "$0")/.." "$copies/tests"
  cp "$(readlink -f "$1")" "$copies/vortex.scr"
  other=()
  if [ -n "${2:-}" ]; then
    # Named vortex.scr too: wine names its windows' class after the file.
    mkdir "$copies/other"
    cp "$(readlink -f "$2")" "$copies/other/vortex.scr"
    other=("$copies/other/vortex.scr")
  fi
  mkdir -p "$copies/src/glyphs"
  cp "$(dirname "$0")/../../src/glyphs/draw_glyph.cpp" "$copies/src/glyphs/"
  chmod -R a+rX "$copies"
  status=0
  runuser -u "$WINE_USER" -- env -i PATH="$PATH" LANG=C.UTF-8 HOME="$(getent passwd "$WINE_USER" | cut -d: -f6)" \
    bash "$copies/tests/win/wine_user_test.sh" "$copies/vortex.scr" "${other[@]}" || status=$?
  exit "$status"
fi

OTHER_SCR=${2:+$(readlink -f "$2")}
source "$(dirname "$0")/lib.sh"
start_wine

# The glyph painter's fader shades (5 to 9): only a fader draws them.
fader_colours=$(grep 'shade == [5-9]' "$WIN_TESTS/../../src/glyphs/draw_glyph.cpp" |
  grep -o 'Rgb([0-9, ]*)' | tr -d 'Rgb() ' | sort -u)
[ "$(wc -l <<<"$fader_colours")" -ge 5 ] || fail "cannot read the fader shades"
# How many fader colours the rain shows a few seconds into a run, which then ends.
fader_colours_in_a_run() {
  local run shot="$E2E_TMP/run-$E2E_RUNS.png"
  xdotool mousemove 640 360
  start_scr /S
  run=$SCR_PID
  wait_for rain_started 60 || fail "the rain did not start: $(stderr_of "$run")"
  # Faders start some 100 steps in, about six seconds at the default Speed.
  sleep 10
  screenshot "$shot"
  xdotool key shift
  wait_exit "$run" 10
  [ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
  convert "$shot" -unique-colors -depth 8 txt:- |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p' | sort -u |
    comm -12 - <(echo "$fader_colours") | wc -l
}
# The Windows folder holds no file of the saver's, nor a temporary one.
windows_folder_untouched() {
  local found
  found=$(find "$WINDOWS_FOLDER" -maxdepth 1 \( -iname 'vortex*' -o -iname '*.tmp*' \))
  [ -z "$found" ] || fail "written to the Windows folder: $found"
}

chmod a-w "$WINDOWS_FOLDER"
# Writable again at the end, or the prefix could not be removed.
trap 'chmod u+w "$WINDOWS_FOLDER"; wineserver -k 2>/dev/null || true; e2e_cleanup' EXIT
! touch "$WINDOWS_FOLDER/probe" 2>/dev/null || fail "the Windows folder is still writable"
# The profile folder in letters outside any one code page, as a user's name may be.
export LANG=C.UTF-8
local_appdata='users\Jürgen Ø 東京\AppData\Local'
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
  /v 'Local AppData' /t REG_EXPAND_SZ /d "C:\\$local_appdata" /f >/dev/null 2>&1 ||
  fail "cannot move the Local AppData folder"
USER_COPY="$WINEPREFIX/drive_c/${local_appdata//\\//}/VirtualStore/windows/VortexS.txt"

faders=$(fader_colours_in_a_run)
settings_are $'6,1000,1000,1.24,5\r\n' "$USER_COPY" ||
  fail "no default settings in the per-user copy: $(ls -R "$WINEPREFIX/drive_c/users" | head -40)"
[ "$faders" -ge 1 ] || fail "the run with 5 faders shows no fader shade"
windows_folder_untouched
pass "a run writes the defaults to the per-user copy; the rain shows $faders fader shades"

start_scr /C
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "no window titled \"Screen Saver\""
focus_dialog
# From Speed, Shift+Tab goes round to Faders, the last field.
xdotool key shift+Tab End BackSpace BackSpace BackSpace
xdotool type 0
xdotool key alt+a
wait_for "settings_are $'6,,,1.24,0\\r\\n' '$USER_COPY'" 10 ||
  fail "Apply did not write Faders 0 to the per-user copy: $(od -c "$USER_COPY")"
[ "$(dialog_count)" -eq 1 ] || fail "an alert after a good Apply"
pass "Apply writes the per-user copy"

# A copy that cannot be written: an alert, the dialog stays, the file is kept.
chmod a-w "$(dirname "$USER_COPY")"
xdotool key alt+a
wait_for '[ "$(dialog_count)" -eq 2 ]' 10 || fail "no alert when the file cannot be written"
xdotool key Return
wait_for '[ "$(dialog_count)" -eq 1 ]' 10 || fail "the alert did not close, or took the dialog"
chmod u+w "$(dirname "$USER_COPY")"
settings_are $'6,,,1.24,0\r\n' "$USER_COPY" || fail "a failed Apply changed the file"
pass "a failed Apply shows an alert and keeps the file"
focus_dialog
xdotool key alt+o
wait_exit "$dialog" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "Done ended with status $EXIT_STATUS"
windows_folder_untouched
pass "Done ends the dialog"

next_run="the next run"
if [ -n "$OTHER_SCR" ]; then
  SCR=$OTHER_SCR
  bits=32
  file -b "$SCR" | grep -q '^PE32+' && bits=64
  next_run="the next run, by the $bits-bit vortex.scr,"
fi
faders=$(fader_colours_in_a_run)
[ "$faders" -eq 0 ] || fail "$next_run shows $faders fader shades with Faders 0"
windows_folder_untouched
leftovers=$(find "$(dirname "$USER_COPY")" -mindepth 1 ! -name VortexS.txt)
[ -z "$leftovers" ] || fail "left behind: $leftovers"
pass "$next_run reads it: no fader; nothing in the Windows folder, no temporary file"
