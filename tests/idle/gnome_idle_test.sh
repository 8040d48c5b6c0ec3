#!/usr/bin/env bash
# GNOME's idleness from a real mutter: mutter 43 headless with two virtual monitors on
# a session bus of its own, run as an unprivileged user. The GNOME idle source's watch
# fires after the idle time, input through mutter's remote-desktop session ends the
# idleness, and the next idle period fires it again; a stand-in for gnome-session and
# gnome-shell's shield says when the session is inhibited or locked; the source sees
# mutter leave. GNOME's blanking delay is read from GSettings.
#   gnome_idle_test.sh path/to/vortex path/to/virtual_pointer path/to/gnome_idle_probe
source "$(dirname "$0")/../wayland/lib.sh"
HERE=$(dirname "$0")
install -m 755 "${3:?usage: $0 vortex virtual_pointer gnome_idle_probe}" "$WL_TMP/bin/probe"
install -m 755 "$HERE/gnome_session_stand_in.py" "$HERE/mutter_input.py" "$WL_TMP/bin/"
mkdir -p "$WL_TMP/state"
chmod 777 "$WL_TMP/state"

# GNOME's blanking delay: the schema's default, a value of the user's, and none.
blank_delay() { as_user GSETTINGS_BACKEND=keyfile "$WL_TMP/bin/probe" --blank-delay; }
while read -r value expected; do
  [ "$value" = default ] || as_user GSETTINGS_BACKEND=keyfile gsettings set org.gnome.desktop.session idle-delay "$value"
  [ "$(blank_delay)" = "$expected" ] || fail "idle-delay $value read as $(blank_delay), $expected expected"
done <<'EOF'
default 300
90 90
0 never
EOF
[ "$(as_user XDG_DATA_DIRS="$WL_TMP/state" "$WL_TMP/bin/probe" --blank-delay)" = never ] ||
  fail "without GNOME's schemas the delay is not 'never'"
pass "GNOME's blanking delay read from GSettings: its default, the user's, none"

# The session: its own bus, mutter with two virtual monitors, the stand-in.
BUS=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
BUS_PID=$(sed -n 2p <<<"$BUS")
DBUS_SESSION_BUS_ADDRESS=$(head -n1 <<<"$BUS")
export DBUS_SESSION_BUS_ADDRESS
session_cleanup() {
  kill "$BUS_PID" 2>/dev/null || true
  wl_cleanup
}
trap session_cleanup EXIT
owned() {
  as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}
user_command
"${USER_COMMAND[@]}" mutter --headless --wayland --no-x11 --virtual-monitor 800x600 \
  --virtual-monitor 640x480 >"$WL_TMP/mutter.log" 2>&1 &
MUTTER_PID=$!
wait_for "owned org.gnome.Mutter.IdleMonitor" 30 || fail "mutter did not start: $(cat "$WL_TMP/mutter.log")"
"${USER_COMMAND[@]}" "$WL_TMP/bin/gnome_session_stand_in.py" "$WL_TMP/state" >"$WL_TMP/stand_in.log" 2>&1 &
wait_for "grep -q ready '$WL_TMP/stand_in.log'" 10 || fail "no stand-in: $(cat "$WL_TMP/stand_in.log")"
# Input: a remote-desktop session fed line by line through a FIFO.
mkfifo -m 666 "$WL_TMP/input"
"${USER_COMMAND[@]}" "$WL_TMP/bin/mutter_input.py" <"$WL_TMP/input" >"$WL_TMP/input.log" 2>&1 &
exec 7>"$WL_TMP/input"
wait_for "grep -q ready '$WL_TMP/input.log'" 10 || fail "no remote-desktop input: $(cat "$WL_TMP/input.log")"
inputs=0
give() {
  echo "$1" >&7
  inputs=$((inputs + 1))
  wait_for "[ \$(grep -c done '$WL_TMP/input.log') -ge $inputs ]" 5 || fail "input $1 not taken"
}

# The probe prints one line per change; line N of its output, waited for.
"${USER_COMMAND[@]}" "$WL_TMP/bin/probe" 1500 >"$WL_TMP/probe.log" 2>&1 &
PROBE_PID=$!
line_is() {
  wait_for "[ \$(wc -l <'$WL_TMP/probe.log') -ge $1 ]" "$3" || return 1
  [ "$(sed -n "$1p" "$WL_TMP/probe.log")" = "$2" ]
}
expect_line() { line_is "$@" || fail "line $1 of the probe is not '$2': $(cat "$WL_TMP/probe.log")"; }
expect_line 1 armed 10
expect_line 2 "idle inhibited=0 locked=0" 10
pass "the IdleMonitor's watch fires after 1.5 s without input"
give key
expect_line 3 active 5
give move
touch "$WL_TMP/state/inhibit-idle"
expect_line 4 "idle inhibited=1 locked=0" 10
pass "a key ends the idleness, the next idle period fires again, and gnome-session's inhibitor shows"
give move
expect_line 5 active 5
rm "$WL_TMP/state/inhibit-idle"
touch "$WL_TMP/state/locked"
expect_line 6 "idle inhibited=0 locked=1" 10
pass "a pointer move ends it too; the screen shield shows"
# No line while the user keeps busy for longer than the idle time.
give key
expect_line 7 active 5
for _ in 1 2 3; do
  sleep 0.7
  give move
done
[ "$(wc -l <"$WL_TMP/probe.log")" -eq 7 ] || fail "idle while busy: $(cat "$WL_TMP/probe.log")"
pass "no idleness while input comes more often than the idle time"

kill "$MUTTER_PID"
wait "$MUTTER_PID" 2>/dev/null || true
expect_line 8 gone 10
wait_exit "$PROBE_PID" 5
pass "mutter leaving the bus ends the source"
