#!/usr/bin/env bash
# vortex /S on a headless weston (xdg-shell only):
#   - at 800x600 with the pixman renderer: weston's own screenshot of the run shows
#     the rain (weston reads the X byte of an XRGB8888 buffer as alpha there);
#   - at scale 1000 (a mode of 640000x480000): the run draws a bounded buffer, says so
#     in one line, stays within a bounded memory and ends on SIGTERM.
#   usage: weston_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/lib.sh"

# start_weston SHELL ARGUMENTS...: a headless weston as the test's user.
start_weston() {
  local shell=$1
  shift
  WAYLAND_DISPLAY='' user_command
  "${USER_COMMAND[@]}" weston --backend=headless-backend.so --shell="$shell" \
    --socket=wayland-weston --idle-time=0 "$@" >"$WL_TMP/weston.log" 2>&1 &
  WESTON_PID=$!
  export WAYLAND_DISPLAY=wayland-weston
  wait_for "[ -S '$WL_TMP/run/wayland-weston' ]" 20 || { cat "$WL_TMP/weston.log" >&2; fail "weston did not start"; }
}
stop_weston() {
  kill "$WESTON_PID" 2>/dev/null || true
  wait "$WESTON_PID" 2>/dev/null || true
}

# Green in weston's own screenshot (which it takes only with --debug).
screenshot_green() {
  rm -f "$WL_TMP/home"/wayland-screenshot-*.png
  as_user sh -c 'cd "$HOME" && weston-screenshooter' >/dev/null 2>&1 || return 1
  local png
  png=$(ls "$WL_TMP/home"/wayland-screenshot-*.png 2>/dev/null | head -1)
  [ -n "$png" ] && [ "$(channel_max "$png" G 0 0 800 600)" -ge 150 ]
}

start_weston desktop-shell.so --use-pixman --debug --width=800 --height=600
start_vortex /S
run=$VORTEX_PID
wait_for screenshot_green 20 || fail "weston's screenshot of the run shows no rain"
kill "$run"
wait_exit "$run" 5
stop_weston
pass "weston's screenshot of a run shows the rain"

start_weston kiosk-shell.so --width=640 --height=480 --scale=1000
start_vortex /S
run=$VORTEX_PID
wait_for "grep -q 'is drawn at' '${STDERR_OF[$run]}'" 20 || fail "nothing said of the huge output: $(stderr_of "$run")"
sleep 2
running "$run" || fail "the run ended: $(stderr_of "$run")"
[ "$(stderr_of "$run" | wc -l)" -eq 1 ] || fail "more than one line: $(stderr_of "$run")"
peak=$(awk '/^VmHWM/ { print int($2 / 1024) }' "/proc/$run/status")
# Two buffers of at most 256 MB each, and the rest of vortex.
[ "$peak" -le 600 ] || fail "vortex grew to $peak MB"
kill "$run"
wait_exit "$run" 10
stop_weston
pass "scale 1000: $(stderr_of "$run" | head -1) (peak $peak MB)"
