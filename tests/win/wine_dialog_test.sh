#!/usr/bin/env bash
# vortex.scr's settings dialog under wine, on a private Xvfb and in a fresh prefix:
# - "/C" opens "Screen Saver" with the program's icons, 16 and 32 pixels, exactly the
#   pictures in assets/vortex.ico, as wine hands them to the X window (_NET_WM_ICON);
#   Alt+A writes the file, Alt+O ends with status 0;
# - no argument opens the dialog too (Explorer's Configure); Escape acts as Done;
# - "/c:HWND", "/c HWND" and "/c:0xHEX" with a real owner window (owner_probe.c): the
#   dialog is owned by it, centred on it and modal (the owner disabled, then enabled
#   and active again); a second "/c" meanwhile opens no second dialog;
# - at 144 DPI the dialog is laid out half as large again as at 96, its icons too.
# Usage: tests/win/wine_dialog_test.sh path/to/vortex.scr
source "$(dirname "$0")/lib.sh"
start_wine

# The dialog's size on the screen, "WIDTHxHEIGHT".
dialog_size() { scr_windows | sed -n 's/.*"Screen Saver".*  \([0-9]*x[0-9]*\)+.*/\1/p'; }

start_scr /C
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "no window titled \"Screen Saver\""
pass "/C opens \"Screen Saver\""

# _NET_WM_ICON: for each icon its width, its height, then its pixels as ARGB numbers.
# Each in its own line: "WIDTHxHEIGHT ARGB ARGB ...".
window_icons() {
  xprop -id "$(xdotool search --name '^Screen Saver$' | head -n1)" -notype -f _NET_WM_ICON 32c \
    _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' | awk '
      left == 0 { if (line != "") print line; w = $1; getline; h = $1; left = w * h;
                  line = w "x" h; next }
      { line = line " " $1; left-- }
      END { if (line != "") print line }'
}
# The picture of that size in the icon file, the same way.
file_icon() {
  local index
  index=$(identify "$WIN_TESTS/../../assets/vortex.ico" | grep -n " ICO $1 \| PNG $1 " |
    cut -d: -f1 | head -n1)
  convert "$WIN_TESTS/../../assets/vortex.ico[$((index - 1))]" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk -v size="$1" 'BEGIN { printf "%s", size }
      { printf " %.0f", (($4 * 256 + $1) * 256 + $2) * 256 + $3 } END { print "" }'
}
wait_for '[ "$(window_icons | wc -l)" -ge 2 ]' 10 || fail "the dialog has no icons: $(window_icons | cut -c1-80)"
# Both icons, each exactly a picture of the file: drawn at that size, not stretched.
icons_are() {
  local size
  for size in "$@"; do
    window_icons | grep -qxF "$(file_icon "$size")" ||
      fail "the dialog's $size icon is not the program's: $(window_icons | cut -d' ' -f1)"
  done
}
icons_are 16x16 32x32
pass "the dialog carries the program's icons, 16 and 32 pixels"
size96=$(dialog_size)
focus_dialog
printf 'garbage' >"$SETTINGS_FILE"
xdotool key alt+a
wait_for "settings_are $'6,,,1.24,5\\r\\n'" 10 ||
  fail "Alt+A did not apply: $(od -c "$SETTINGS_FILE")"
pass "Alt+A applies the settings"
xdotool key alt+o
wait_exit "$dialog" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "Done ended with status $EXIT_STATUS"
pass "Alt+O ends with status 0"

start_scr
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "no argument did not open the dialog"
saver_shown && fail "no argument started the saver"
[ "$(dialog_count)" -eq 1 ] || fail "$(dialog_count) dialogs"
pass "no argument opens the dialog"
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "Escape ended with status $EXIT_STATUS"
pass "Escape acts as Done"

# The owner: a window of another process, as the Control Panel's is.
PROBE="$E2E_TMP/owner_probe.exe"
"$MINGW_GCC" -O2 -o "$PROBE" "$WIN_TESTS/owner_probe.c" || fail "cannot build the probe"
for form in colon space hex; do
  extra=()
  [ "$form" = colon ] && extra=(again)
  timeout 120 wine "$PROBE" "$(winepath -w "$SCR")" "$form" "${extra[@]}" | tr -d '\r' |
    tee "$E2E_TMP/probe-$form.log" | grep -v '^FAIL' || true
  grep '^FAIL' "$E2E_TMP/probe-$form.log" >&2 && fail "the owner probe failed"
  grep -q 'owner is enabled and active again' "$E2E_TMP/probe-$form.log" ||
    fail "the owner probe did not finish"
done
pass "the dialog is owned by and modal to the window that /c names"

wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  fail "cannot set 144 DPI"
start_scr /C
dialog=$SCR_PID
wait_for dialog_shown 60 || fail "no dialog at 144 DPI"
size144=$(dialog_size)
awk -v a="$size96" -v b="$size144" 'BEGIN {
  split(a, s, "x"); split(b, l, "x")
  d1 = l[1] - 1.5 * s[1]; d2 = l[2] - 1.5 * s[2]
  exit !(s[1] > 0 && d1 * d1 <= 4 && d2 * d2 <= 4) }' ||
  fail "at 144 DPI the dialog is $size144, at 96 $size96"
icons_are 24x24 48x48
focus_dialog
xdotool key Escape
wait_exit "$dialog" 10
pass "at 144 DPI the dialog is laid out at $size144, at 96 at $size96, its icons 24 and 48 pixels"
