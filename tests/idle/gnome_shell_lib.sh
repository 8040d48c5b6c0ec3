# Shared by the end-to-end scripts of the real GNOME Shell: a headless gnome-shell 43 on
# one virtual monitor, started by gnome-session (with gnome-settings-daemon and the
# user's autostart entries) as a login would, all run as the unprivileged user of
# ../wayland/lib.sh. The system bus is one of the test's own, with stand-ins for logind
# and GDM (gnome_shell_system_bus.py); the session bus can start dconf but not GNOME's
# org.gnome.ScreenSaver helper, so the shell's own shield is all there is. Input and
# pictures as in mutter_lib.sh (mutter's remote desktop and screen cast).
#   start_system_bus, then start_gnome_shell_session (again after end_gnome_shell_session)
source "$(dirname "${BASH_SOURCE[0]}")/mutter_lib.sh"
install -m 755 "$IDLE_TESTS/gnome_shell_system_bus.py" "$WL_TMP/bin/"
MONITORS=(1024x768)
OUTPUT_W=(1024) OUTPUT_H=(768)

shell_cleanup() {
  [ -n "${SYSTEM_BUS_PID:-}" ] && kill "$SYSTEM_BUS_PID" 2>/dev/null
  session_cleanup
}
trap shell_cleanup EXIT

start_system_bus() {
  local bus
  bus=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
  SYSTEM_BUS_PID=$(sed -n 2p <<<"$bus")
  SYSTEM_BUS=DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 <<<"$bus")
  user_command
  "${USER_COMMAND[@]}" "$SYSTEM_BUS" "$WL_TMP/bin/gnome_shell_system_bus.py" \
    >"$WL_TMP/system_bus.log" 2>&1 &
  wait_for "grep -q ready '$WL_TMP/system_bus.log'" 10 ||
    fail "no logind or GDM stand-in: $(cat "$WL_TMP/system_bus.log")"
}

# The session's files in the user's home: a session whose one required component is
# the headless shell, and the shell's desktop entry, in the phase of Debian's own
# (gnome-session starts the autostart entries once the shell has registered).
write_session_files() {
  local home=$WL_TMP/home
  mkdir -p "$home/config/gnome-session/sessions" "$home/.local/share/applications" \
    "$WL_TMP/services"
  printf '[GNOME Session]\nName=Vortex test session\nRequiredComponents=vortex-test-shell;\n' \
    >"$home/config/gnome-session/sessions/vortex-test.session"
  cat >"$home/.local/share/applications/vortex-test-shell.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=GNOME Shell, headless
Exec=gnome-shell --headless --wayland --no-x11 --virtual-monitor ${MONITORS[0]}
NoDisplay=true
X-GNOME-Autostart-Phase=DisplayServer
X-GNOME-Provides=panel;windowmanager;
X-GNOME-Autostart-Notify=true
X-GNOME-AutoRestart=false
DESKTOP
  chown -R "$WL_USER:$WL_USER" "$home/config" "$home/.local"
  # dconf for GNOME's settings; nothing else is started on demand.
  cp /usr/share/dbus-1/services/ca.desrt.dconf.service "$WL_TMP/services/"
  cat >"$WL_TMP/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$WL_TMP/run</listen>
  <servicedir>$WL_TMP/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  chmod 644 "$WL_TMP/session-bus.conf"
}

# SESSION_COMMAND: a login's environment, for gnome-session and what it starts; vortex
# in its PATH, as installed (GLib takes no desktop entry whose program it cannot find).
session_command() {
  WAYLAND_DISPLAY='' user_command
  SESSION_COMMAND=("${USER_COMMAND[@]}" PATH="$WL_TMP/bin:/usr/bin:/bin" "$SYSTEM_BUS"
    XDG_SESSION_ID=c1 XDG_SESSION_TYPE=wayland
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=vortex-test XDG_DATA_DIRS=/usr/share)
}

start_gnome_shell_session() {
  local bus
  [ -f "$WL_TMP/session-bus.conf" ] || write_session_files
  bus=$(as_user dbus-daemon --config-file="$WL_TMP/session-bus.conf" --fork --print-address=1 \
    --print-pid=1)
  BUS_PID=$(sed -n 2p <<<"$bus")
  WL_SESSION_BUS=$(head -n1 <<<"$bus")
  user_command
  "${USER_COMMAND[@]}" pipewire >"$WL_TMP/pipewire.log" 2>&1 &
  PIPEWIRE_PID=$!
  wait_for "[ -S '$WL_TMP/run/pipewire-0' ]" 10 || fail "no PipeWire: $(cat "$WL_TMP/pipewire.log")"
  "${USER_COMMAND[@]}" wireplumber >"$WL_TMP/wireplumber.log" 2>&1 &
  WIREPLUMBER_PID=$!
  session_command
  "${SESSION_COMMAND[@]}" gnome-session --builtin --session=vortex-test \
    >"$WL_TMP/gnome-session.log" 2>&1 &
  GNOME_SESSION_PID=$!
  wait_for "owned org.gnome.Shell && owned org.gnome.Mutter.IdleMonitor" 90 ||
    fail "gnome-shell did not start: $(tail -30 "$WL_TMP/gnome-session.log")"
  SHELL_PID=$(pgrep -P "$GNOME_SESSION_PID" -x gnome-shell)
  wait_for "ls '$WL_TMP/run' | grep -q '^wayland-[0-9]*$'" 10 || fail "the shell has no Wayland socket"
  WAYLAND_DISPLAY=$(ls "$WL_TMP/run" | grep '^wayland-[0-9]*$' | head -1)
  export WAYLAND_DISPLAY
  rm -f "$WL_TMP/input"
  mkfifo -m 666 "$WL_TMP/input"
  user_command
  "${USER_COMMAND[@]}" "$WL_TMP/bin/mutter_input.py" <"$WL_TMP/input" >"$WL_TMP/input.log" 2>&1 &
  INPUT_PID=$!
  exec 7>"$WL_TMP/input"
  wait_for "grep -q ready '$WL_TMP/input.log'" 20 || fail "no remote-desktop input: $(cat "$WL_TMP/input.log")"
  INPUTS=0
}

# Logs out: gnome-session and all it started end with the session bus.
end_gnome_shell_session() {
  exec 7>&-
  kill "$GNOME_SESSION_PID" "$INPUT_PID" "$WIREPLUMBER_PID" "$PIPEWIRE_PID" 2>/dev/null || true
  kill "$BUS_PID" 2>/dev/null || true
  wait "$GNOME_SESSION_PID" "$INPUT_PID" "$WIREPLUMBER_PID" "$PIPEWIRE_PID" 2>/dev/null || true
  wait_for "! running $SHELL_PID" 20 || fail "gnome-shell outlived its session"
  BUS_PID='' WAYLAND_DISPLAY=''
}

shell_call() { in_session --dest org.gnome.Shell "$@"; }
overview() {
  in_session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<$1>" >/dev/null
}
overview_open() {
  in_session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q true
}
# The shell's own shield, as GNOME's blanking brings it: $1 true or false.
shell_shield() {
  in_session --dest org.gnome.Shell.ScreenShield --object-path /org/gnome/ScreenSaver \
    --method org.gnome.ScreenSaver.SetActive "$1" >/dev/null
}
shell_shield_up() {
  in_session --dest org.gnome.Shell.ScreenShield --object-path /org/gnome/ScreenSaver \
    --method org.gnome.ScreenSaver.GetActive | grep -q true
}
# logind's Lock (or Unlock) for the session, as `loginctl lock-session` sends it.
login_session() {
  as_user "$SYSTEM_BUS" gdbus call --system --dest org.freedesktop.login1 \
    --object-path /org/freedesktop/login1/session/c1 \
    --method "org.freedesktop.login1.Session.$1" >/dev/null
}
