#!/usr/bin/env bash
# The idle watcher under KWin 5.27 (ext-idle-notify-v1), on KWin's X11-windowed
# backend inside an Xvfb: KWin has no virtual-keyboard protocol, so xdotool's pointer
# moves on the Xvfb are the input that ends runs, and the Xvfb's screen is KWin's
# output. After 2 s without input the watcher starts vortex /S, whose rain covers
# the output; a move ends it and the next idle period starts another; a shown window
# holding an idle inhibitor keeps runs away; SIGTERM ends the watcher and its run.
# Debian's kwin_wayland carries a file capability that containers refuse: a copy
# without it runs.
#   usage: kwin_idle_test.sh path/to/vortex path/to/virtual_pointer path/to/idle_inhibitor
INHIBITOR_SOURCE=${3:?usage: $0 path/to/vortex path/to/virtual_pointer path/to/idle_inhibitor}
source "$(dirname "$0")/lib.sh"
install -m 755 "$INHIBITOR_SOURCE" "$WL_TMP/bin/idle_inhibitor"
install -m 755 /usr/bin/kwin_wayland "$WL_TMP/bin/kwin_wayland"

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$WL_TMP/display" \
  >"$WL_TMP/xvfb.log" 2>&1 &
wait_for "grep -q . '$WL_TMP/display'" 20 || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$WL_TMP/display")"
WAYLAND_DISPLAY='' user_command
"${USER_COMMAND[@]}" DISPLAY="$DISPLAY" "$WL_TMP/bin/kwin_wayland" --x11-display "$DISPLAY" \
  --socket wayland-kwin --width 1024 --height 768 >"$WL_TMP/kwin.log" 2>&1 &
wait_for "[ -S '$WL_TMP/run/wayland-kwin' ]" 30 || fail "KWin did not start: $(tail -5 "$WL_TMP/kwin.log")"
export WAYLAND_DISPLAY=wayland-kwin
# The watcher and its runs see only the Wayland display.
move() { xdotool mousemove "$1" "$2"; }
# Input a run sees: the first position it learns is no move yet, so a few, spaced;
# and the loader, first, takes no input, so they go on until the run ends.
wiggle() {
  local step
  for step in 1 2 3 4 5; do
    move $((300 + step * 40)) $((300 + step * 30))
    sleep 0.2
  done
}

# Green rain that changes on KWin's output, as the Xvfb shows it.
rain_shown() {
  import -window root "$WL_TMP/a.png"
  sleep 1
  import -window root "$WL_TMP/b.png"
  [ "$(channel_max "$WL_TMP/b.png" G 0 0 1024 768)" -ge 150 ] || return 1
  changed=$(compare -metric AE "$WL_TMP/a.png" "$WL_TMP/b.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt 1000 ]
}

start_vortex --on-idle 0.03
watcher=$VORTEX_PID
wait_run "$watcher"
grep -q "ext-idle-notify-v1" "${STDERR_OF[$watcher]}" || fail "not ext-idle-notify-v1: $(stderr_of "$watcher")"
wait_for rain_shown 20 || fail "no rain on KWin's output from the run the watcher started"
pass "idle for 2 s under KWin, the watcher (ext-idle-notify-v1) starts vortex /S and its rain shows"

first=$RUN
wait_for "wiggle; ! running $first" 20 || fail "pointer moves did not end the run"
pass "a pointer move ends that run"
wait_run "$watcher" "$first"
pass "the next idle period starts another run"

inhibitor_holds_off "$watcher" wiggle

kill -TERM "$watcher"
wait_exit "$watcher" 5
running "$RUN" && fail "SIGTERM ended the watcher and left its run"
pass "SIGTERM ends the watcher and the run it started"
