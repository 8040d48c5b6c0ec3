#!/usr/bin/env bash
# vortex --on-idle in the real GNOME Shell (gnome_shell_lib.sh), one login shared by
# every case: the watcher turned on in one login is started by gnome-session at the
# next; a run started while the overview is open covers the monitor and a key ends it;
# the dash shows Vortex's icon for the run; the shell's own shield ends a run with no
# org.gnome.ScreenSaver helper on the bus; gnome-session-inhibit and an
# org.freedesktop.ScreenSaver inhibition keep runs away; logind's lock ends a run and
# keeps new ones away.
# VORTEX_SHOTS, when set, is a folder for the pictures of the run over the overview and
# of the dash.
#   gnome_shell_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/gnome_shell_lib.sh"
REPO=$(cd "$IDLE_TESTS/../.." && pwd)

# Vortex's desktop entry and icon, where a user's own installation puts them.
mkdir -p "$WL_TMP/home/.local/share/applications" "$WL_TMP/home/.local/share/icons"
cp "$REPO/packaging/vortex.desktop" "$WL_TMP/home/.local/share/applications/"
cp -r "$REPO/assets/hicolor" "$WL_TMP/home/.local/share/icons/"
chown -R "$WL_USER:$WL_USER" "$WL_TMP/home/.local"

# SESSION_COMMAND with the shell's Wayland display and the session bus: as the session's
# programs run.
login_command() {
  session_command
  SESSION_COMMAND+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DBUS_SESSION_BUS_ADDRESS="$WL_SESSION_BUS")
}
# How many pixels of PNG $1 in "x y w h" $2 are true of ImageMagick's -fx expression $3.
pixels_where() {
  local x y w h
  read -r x y w h <<<"$2"
  convert "$1" -crop "${w}x$h+$x+$y" +repage -fx "$3 ? 1 : 0" \
    -format '%[fx:int(mean * w * h + 0.5)]' info:
}
# The rain's greens (bright green, little red), and the greys of the shell (its top bar,
# the overview's background) that the rain never has.
RAIN_GREEN='g > 0.35 && r < 0.25'
SHELL_GREY='abs(r - g) < 0.04 && abs(g - b) < 0.04 && r > 0.08 && r < 0.9'

start_system_bus
start_gnome_shell_session
login_command
"${SESSION_COMMAND[@]}" "$WL_TMP/bin/vortex" --on-idle-enable 0.03 >"$WL_TMP/enable.out" 2>&1 ||
  fail "--on-idle-enable failed in GNOME: $(cat "$WL_TMP/enable.out")"
grep -q "Vortex now starts after 0.03 minutes without input (GNOME's org.gnome.Mutter.IdleMonitor)" \
  "$WL_TMP/enable.out" || fail "--on-idle-enable said: $(cat "$WL_TMP/enable.out")"
end_gnome_shell_session
wait_for "! pgrep -f -- '$WL_TMP/bin/vortex --on-idle' >/dev/null" 10 ||
  fail "the first login's watcher outlived its session"

start_gnome_shell_session
wait_for "pgrep -P $GNOME_SESSION_PID -f -- '--on-idle 0.03' >/dev/null" 20 ||
  fail "gnome-session did not start the autostart entry: $(tail "$WL_TMP/gnome-session.log")"
WATCHER=$(pgrep -P "$GNOME_SESSION_PID" -f -- '--on-idle 0.03')
STDERR_OF[$WATCHER]=$WL_TMP/gnome-session.log
pass "gnome-session starts the watcher from the autostart entry that --on-idle-enable wrote"

# GNOME opens the overview at login; a user may open it any time.
give key
overview true
wait_for overview_open 5 || fail "the overview did not open"
wait_run "$WATCHER"
wait_for "! overview_open" 5 || fail "the overview stayed open over the run"
wait_for "rain_moves_on 1" 20 || fail "no rain over the whole monitor"
[ -n "${VORTEX_SHOTS:-}" ] && cp "$WL_TMP/rain1-b.png" "$VORTEX_SHOTS/gnome-shell-run-from-overview.png"
# Nothing of the top bar over the run (its button alone is some 2800 grey pixels).
[ "$(pixels_where "$WL_TMP/rain1-b.png" "0 0 1024 40" "$SHELL_GREY")" -lt 100 ] ||
  fail "the shell's top bar shows over the run"
ended_by_key() {
  give key
  sleep 0.5
  [ -z "$(runs_of "$WATCHER")" ]
}
wait_for ended_by_key 30 || fail "keys did not end the run started from the overview"
pass "a run started while the overview is open covers the monitor, and a key ends it"

# The dash, at the bottom of the overview, shows the run's window as Vortex's icon: the
# green glyph on its dark tile, where a window of no known application gets a grey gear.
wait_run "$WATCHER"
overview true
wait_for overview_open 5 || fail "the overview did not open over the run"
sleep 1
shot 1 "$WL_TMP/dash.png"
[ -n "${VORTEX_SHOTS:-}" ] && cp "$WL_TMP/dash.png" "$VORTEX_SHOTS/gnome-shell-dash-icon.png"
[ "$(pixels_where "$WL_TMP/dash.png" "312 680 400 88" "$RAIN_GREEN")" -ge 30 ] || fail "no Vortex icon in the dash"
overview false
kill "$(runs_of "$WATCHER")"
wait_for "[ -z \"\$(runs_of $WATCHER)\" ]" 5 || fail "the run did not end on SIGTERM"
pass "the dash shows Vortex's icon for the run"

# GNOME's blanking: the shell's own shield, with no org.gnome.ScreenSaver helper. Input
# takes a shield without the lock away.
owned org.gnome.ScreenSaver && fail "org.gnome.ScreenSaver is on the bus"
give key
shell_shield true
sleep 4
[ -z "$(runs_of "$WATCHER")" ] || fail "a run started under the shell's shield"
give key
wait_for "! shell_shield_up" 5 || fail "input did not take the shield away"
wait_run "$WATCHER"
shell_shield true
wait_for "[ -z \"\$(runs_of $WATCHER)\" ]" 5 || fail "the run went on under the shell's shield"
give key
wait_for "! shell_shield_up" 5 || fail "input did not take the shield away"
wait_run "$WATCHER"
pass "the shell's shield ends a run and keeps others away, without GNOME's ScreenSaver helper"

# Inhibitions held by a program of the session keep runs away; gone, the next idle
# period starts one. $1 names it; the rest is the command that holds one, says "ready"
# once it does, and ends (and with it the inhibition) on SIGTERM.
held_off_by() {
  local what=$1 holder
  shift
  kill "$(runs_of "$WATCHER")" 2>/dev/null || true
  wait_for "[ -z \"\$(runs_of $WATCHER)\" ]" 5 || fail "the run did not end on SIGTERM"
  login_command
  "${SESSION_COMMAND[@]}" "$@" >"$WL_TMP/holder.log" 2>&1 &
  holder=$!
  wait_for "grep -q ready '$WL_TMP/holder.log'" 10 || fail "no inhibition: $(cat "$WL_TMP/holder.log")"
  give key
  sleep 6
  [ -z "$(runs_of "$WATCHER")" ] || fail "a run started while $what held an inhibition"
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  give key
  wait_run "$WATCHER"
  pass "$what keeps runs away; the next idle period after it starts one"
}
# gnome-session-inhibit holds its inhibition while its command runs: both go together.
held_off_by "gnome-session-inhibit --inhibit idle" python3 -c '
import os, signal, subprocess
holder = subprocess.Popen(["gnome-session-inhibit", "--inhibit", "idle", "sh", "-c",
                           "echo ready; exec sleep 600"], start_new_session=True)
signal.signal(signal.SIGTERM, lambda *_: (os.killpg(holder.pid, signal.SIGKILL), os._exit(0)))
holder.wait()'
# A browser playing a video asks org.freedesktop.ScreenSaver (gnome-settings-daemon's
# proxy), and holds the inhibition as long as its connection.
held_off_by "an org.freedesktop.ScreenSaver inhibition" python3 -c '
import time, dbus
saver = dbus.SessionBus().get_object("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
saver.Inhibit("chromium", "video", dbus_interface="org.freedesktop.ScreenSaver")
print("ready", flush=True)
time.sleep(600)'

# The lock: logind asks the shell to lock, as `loginctl lock-session` does. Last: only a
# password takes the shell's lock away.
login_session Lock
wait_for "[ -z \"\$(runs_of $WATCHER)\" ]" 5 || fail "the run went on under the lock"
wait_for shell_shield_up 5 || fail "the shell did not lock"
give key
sleep 6
[ -z "$(runs_of "$WATCHER")" ] || fail "a run started on the lock screen"
pass "the lock ends the run and keeps others away"
