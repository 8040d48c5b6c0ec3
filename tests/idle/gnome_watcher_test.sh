#!/usr/bin/env bash
# vortex --on-idle under a headless mutter with two virtual monitors (mutter_lib.sh):
# an inhibitor held with gnome-session keeps runs away (mutter holds its watch back, and
# the watcher asks gnome-session too), and a run starts an idle time after it goes;
# the run is fullscreen on each monitor; keys end it; the next idle period starts
# another; the screen shield ends a run and keeps new ones away until it goes; the
# watcher says when GNOME blanks first, runs alone without GLib's libraries or threads,
# and it leaves no run behind on SIGTERM.
# VORTEX_SHOTS, when set, is a folder for the pictures of the run on both monitors.
#   gnome_watcher_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/mutter_lib.sh"
start_gnome_session

run_of() { pgrep -P "$1" -f "vortex /S"; }
stopped() {
  kill "$1"
  wait_exit "$1" 10
}

# GNOME's own blanking (300 s by default) comes before a 6-minute watcher's run.
start_vortex --on-idle 6
wait_for "stderr_of $VORTEX_PID | grep -q 'GNOME blanks the screen after 5 minutes'" 10 ||
  fail "no word that GNOME blanks first: $(stderr_of "$VORTEX_PID")"
stopped "$VORTEX_PID"
pass "a watcher of 6 minutes says that GNOME blanks after 5"

# 1.8 s of idleness; the run's Wayland requests and events go to the watcher's stderr.
inhibit
user_command
"${USER_COMMAND[@]}" WAYLAND_DEBUG=client "$WL_TMP/bin/vortex" --on-idle 0.03 2>"$WL_TMP/watcher.err" &
WATCHER=$!
STDERR_OF[$WATCHER]=$WL_TMP/watcher.err
wait_for "stderr_of $WATCHER | grep -q 'a run starts after'" 10 || fail "no watcher: $(stderr_of "$WATCHER")"
# The watcher asks GNOME's gsettings tool for the blanking delay and carries none of
# GLib itself: no library of it mapped, no thread of it running (one that took the
# SIGCHLD of a run's end would leave the watcher waiting for a run that is gone).
grep -E 'lib(glib|gobject|gio)-2\.0' "/proc/$WATCHER/maps" && fail "GLib is in the watcher"
threads=$(ls "/proc/$WATCHER/task" | wc -l)
[ "$threads" -eq 1 ] || fail "the watcher runs $threads threads"
sleep 4
run_of "$WATCHER" >/dev/null && fail "a run started while gnome-session was inhibited"
uninhibit
wait_for "run_of $WATCHER >/dev/null" 5 || fail "no run 1.8 s after the inhibitor went: $(stderr_of "$WATCHER" | grep -v '^\[')"
pass "no run while an inhibitor holds; one starts an idle time after it goes"

# Fullscreen on each monitor, in that monitor's size, and the rain on both.
wait_for "[ \$(stderr_of $WATCHER | grep -c 'xdg_toplevel@[0-9]*\.set_fullscreen(wl_output') -eq 2 ]" 10 ||
  fail "not fullscreen on both monitors"
for size in "${MONITORS[@]}"; do
  wait_for "stderr_of $WATCHER | grep -q 'xdg_toplevel@[0-9]*\.configure(${size%x*}, ${size#*x},'" 10 ||
    fail "no fullscreen window of $size"
done
for monitor in 1 2; do
  wait_for "rain_moves_on $monitor" 20 || fail "no rain on monitor $monitor"
done
[ -n "${VORTEX_SHOTS:-}" ] && cp "$WL_TMP/rain1-b.png" "$VORTEX_SHOTS/mutter-idle-run-800x600.png" &&
  cp "$WL_TMP/rain2-b.png" "$VORTEX_SHOTS/mutter-idle-run-640x480.png"
pass "the run is fullscreen on both monitors, 800x600 and 640x480, with rain on each"

# Keys do not end the loader: one every half second until the run ends.
ended_by_key() {
  give key
  sleep 0.5
  ! run_of "$WATCHER" >/dev/null
}
wait_for ended_by_key 30 || fail "keys did not end the run"
wait_for "run_of $WATCHER >/dev/null" 10 || fail "no run in the next idle period"
pass "a key ends the run, and the next idle period starts another"

shield true
wait_for "! run_of $WATCHER >/dev/null" 10 || fail "the run went on under the shield"
shield false
give key
shield true
sleep 4
run_of "$WATCHER" >/dev/null && fail "a run started under the shield"
shield false
wait_for "run_of $WATCHER >/dev/null" 5 || fail "no run once the shield went"
pass "the shield ends the run and keeps others away until it goes"

run=$(run_of "$WATCHER")
stopped "$WATCHER"
# Ended and reaped by the watcher: a zombie left to init would mean it died first.
running "$run" && fail "the run outlived the watcher"
pass "SIGTERM ends the watcher and its run"
