# Shared by the GNOME end-to-end scripts: a GNOME-like session of a headless mutter 43
# with two virtual monitors (800x600 and 640x480) on a session bus of its own, all run
# as the unprivileged user of ../wayland/lib.sh; a stand-in for gnome-session and
# gnome-shell's shield; input through mutter's remote-desktop session; pictures of the
# monitors through mutter's screen cast (PipeWire), so that lib.sh's shot and
# rain_moves_on work as they do on sway.
#   start_gnome_session        then: give key|move, inhibit, uninhibit, shield true|false
source "$(dirname "${BASH_SOURCE[0]}")/../wayland/lib.sh"
IDLE_TESTS=$(dirname "${BASH_SOURCE[0]}")
install -m 755 "$IDLE_TESTS/gnome_session_stand_in.py" "$IDLE_TESTS/mutter_input.py" \
  "$IDLE_TESTS/../tools/mutter_shot.py" "$WL_TMP/bin/"
MONITORS=(800x600 640x480)
OUTPUT_W=(800 640) OUTPUT_H=(600 480)

session_cleanup() {
  [ -n "${BUS_PID:-}" ] && kill "$BUS_PID" 2>/dev/null
  wl_cleanup
}
trap session_cleanup EXIT

in_session() { as_user gdbus call --session "$@"; }
owned() {
  in_session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

start_gnome_session() {
  local bus
  bus=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
  BUS_PID=$(sed -n 2p <<<"$bus")
  WL_SESSION_BUS=$(head -n1 <<<"$bus")
  # The screen cast's PipeWire, with the session manager that links its streams.
  user_command
  "${USER_COMMAND[@]}" pipewire >"$WL_TMP/pipewire.log" 2>&1 &
  wait_for "[ -S '$WL_TMP/run/pipewire-0' ]" 10 || fail "no PipeWire: $(cat "$WL_TMP/pipewire.log")"
  "${USER_COMMAND[@]}" wireplumber >"$WL_TMP/wireplumber.log" 2>&1 &
  # The stand-in first, as gnome-session comes before mutter: mutter follows its
  # inhibitors from the start.
  user_command
  "${USER_COMMAND[@]}" "$WL_TMP/bin/gnome_session_stand_in.py" >"$WL_TMP/stand_in.log" 2>&1 &
  wait_for "grep -q ready '$WL_TMP/stand_in.log'" 10 || fail "no stand-in: $(cat "$WL_TMP/stand_in.log")"
  user_command
  "${USER_COMMAND[@]}" mutter --headless --wayland --no-x11 --virtual-monitor "${MONITORS[0]}" \
    --virtual-monitor "${MONITORS[1]}" >"$WL_TMP/mutter.log" 2>&1 &
  MUTTER_PID=$!
  wait_for "owned org.gnome.Mutter.IdleMonitor" 30 || fail "mutter did not start: $(cat "$WL_TMP/mutter.log")"
  wait_for "ls '$WL_TMP/run' | grep -q '^wayland-[0-9]*$'" 10 || fail "mutter has no Wayland socket"
  WAYLAND_DISPLAY=$(ls "$WL_TMP/run" | grep '^wayland-[0-9]*$' | head -1)
  export WAYLAND_DISPLAY
  # Input: a remote-desktop session fed line by line through a FIFO.
  mkfifo -m 666 "$WL_TMP/input"
  "${USER_COMMAND[@]}" "$WL_TMP/bin/mutter_input.py" <"$WL_TMP/input" >"$WL_TMP/input.log" 2>&1 &
  exec 7>"$WL_TMP/input"
  wait_for "grep -q ready '$WL_TMP/input.log'" 10 || fail "no remote-desktop input: $(cat "$WL_TMP/input.log")"
  INPUTS=0
}

# Monitor $1 (1-based; mutter names its virtual monitors Meta-0, Meta-1) to PNG $2.
shot() {
  as_user "$WL_TMP/bin/mutter_shot.py" "Meta-$(($1 - 1))" "$WL_TMP/home/shot.png" >/dev/null 2>&1 ||
    fail "no picture of monitor $1"
  mv "$WL_TMP/home/shot.png" "$2"
}

give() {
  echo "$1" >&7
  INPUTS=$((INPUTS + 1))
  wait_for "[ \$(grep -c done '$WL_TMP/input.log') -ge $INPUTS ]" 5 || fail "input $1 not taken"
}

# An inhibitor of idleness, as a video player asks gnome-session for one: COOKIE.
inhibit() {
  COOKIE=$(in_session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
    --method org.gnome.SessionManager.Inhibit test 0 "a video plays" 8 | sed "s/.*uint32 \([0-9]*\).*/\1/")
}
uninhibit() {
  in_session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
    --method org.gnome.SessionManager.Uninhibit "$COOKIE" >/dev/null
}
shield() {
  in_session --dest org.gnome.ScreenSaver --object-path /org/gnome/ScreenSaver \
    --method org.gnome.ScreenSaver.SetActive "$1" >/dev/null
}
