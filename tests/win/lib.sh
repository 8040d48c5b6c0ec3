# Shared by the wine tests: the e2e helpers (a private Xvfb), a fresh wine prefix with
# one wine server for the whole script, and helpers to start vortex.scr and find its
# windows. Source it with the path of vortex.scr as the script's first argument.
# WINEARCH=win32 makes a 32-bit prefix (32-bit Windows); the default is a 64-bit one,
# which runs a 32-bit vortex.scr too, as 64-bit Windows does (WoW64).
E2E_SIZE=${E2E_SIZE:-1280x720}
SCR=$(readlink -f "${1:-}")
VORTEX=$SCR
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
WIN_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

export WINEPREFIX="$E2E_TMP/prefix" WINEARCH=${WINEARCH:-win64} WINEDEBUG=-all
# The helper programs the tests build run in the prefix: its bitness.
MINGW_GCC=x86_64-w64-mingw32-gcc
[ "$WINEARCH" = win32 ] && MINGW_GCC=i686-w64-mingw32-gcc
# No prompts to install Mono or Gecko: the saver needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINDOWS_FOLDER="$WINEPREFIX/drive_c/windows"
SETTINGS_FILE="$WINDOWS_FOLDER/VortexS.txt"
# Whether the settings file ($2, default the one in the Windows folder) holds exactly
# this text.
settings_are() { printf '%s' "$1" | cmp -s - "${2:-$SETTINGS_FILE}"; }

trap 'wineserver -k 2>/dev/null || true; e2e_cleanup' EXIT

# Starts vortex.scr under wine in the background; its pid in SCR_PID. SCR_LOADER
# overrides the wine command.
start_scr() {
  E2E_RUNS=$((E2E_RUNS + 1))
  local err="$E2E_TMP/scr-$E2E_RUNS.err"
  ${SCR_LOADER:-wine} "$SCR" "$@" 2>"$err" &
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
# The rain, not the loader: the saver window may be made while the loader still shows,
# so look for green below the loading bar, where the loader is black.
rain_started() {
  saver_shown || return 1
  local x y w h
  read -r x y w h < <(to_screen 0 300 800 300)
  screenshot "$E2E_TMP/started.png"
  [ "$(channel_max "$E2E_TMP/started.png" G "$x" "$y" "$w" "$h")" -ge 150 ]
}
dialog_shown() { scr_windows | grep '"Screen Saver"' >/dev/null; }
dialog_count() { scr_windows | grep -c '"Screen Saver"' || true; }

# Gives the dialog the keyboard: no window manager does, so the test does, once the
# window is mapped.
focus_dialog() {
  local window
  window=$(xdotool search --name '^Screen Saver$' | head -n1)
  wait_for "xwininfo -id $window | grep -q IsViewable" 20 || fail "the dialog is not mapped"
  xdotool windowfocus --sync "$window"
  sleep 0.5
}

# "hidden" or "visible": the pointer's cursor as the screen shows it.
CURSOR_STATE="$E2E_TMP/cursor_state"
gcc -O2 -o "$CURSOR_STATE" "$WIN_TESTS/cursor_state.c" -lXfixes -lX11 ||
  fail "cannot build the cursor probe"
cursor_state() { "$CURSOR_STATE"; }

# The first start of the prefix (wineboot) is most of a script's time.
start_wine() {
  mkdir -p "$WINEPREFIX"
  wineserver -p
  timeout 300 wineboot --init >"$E2E_TMP/wineboot.log" 2>&1 || {
    cat "$E2E_TMP/wineboot.log" >&2
    fail "wineboot did not set up the prefix"
  }
  pass "prefix ready"
}
