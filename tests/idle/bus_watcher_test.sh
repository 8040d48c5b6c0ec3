#!/usr/bin/env bash
# The idle watcher's lock and what it takes from the session bus, against a stand-in
# IdleMonitor (fake_idle_monitor) on a bus of the test's own, all run as an
# unprivileged user whose home has no cache folder: the lock's only place is then
# /run/user/UID. The test runs in mount and process namespaces of its own, so that
# that folder, and the processes the watcher looks through, are the test's alone.
# - WatchFired counts only from the name's owner, with its one id; mutter leaving the
#   bus and coming back is no end of the session, the bus closing is.
# - A monitor that never answers holds the watcher only for the call's deadline, and
#   SIGTERM ends it during the call; AddIdleWatch's failures are said as they are.
# - No watcher runs without its lock (no folder; a FIFO, link or folder in its
#   place), and enable writes no entry then; one watcher per session, named after
#   the session; --on-idle-disable from outside any session stops every watcher, and
#   says which did not end.
#   bus_watcher_test.sh path/to/vortex path/to/fake_idle_monitor path/to/gnome_idle_probe
set -euo pipefail
if [ -z "${VORTEX_TEST_NAMESPACES:-}" ]; then
  # --kill-child: the namespace ends with unshare, also when a timeout ends unshare.
  exec unshare --mount --pid --fork --mount-proc --kill-child env VORTEX_TEST_NAMESPACES=1 \
    bash "$0" "$@"
fi
source "$(dirname "$0")/../tools/checks.sh"

USER_ID=65534
TMP=$(mktemp -d)
chmod 755 "$TMP"
cleanup() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  [ -n "${BUS_PID:-}" ] && kill "$BUS_PID" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT
mkdir -p "$TMP/bin" "$TMP/home"
install -m 755 "${1:?usage: $0 vortex fake_idle_monitor gnome_idle_probe}" "$TMP/bin/vortex"
install -m 755 "${2:?}" "$TMP/bin/fake_idle_monitor"
install -m 755 "${3:?}" "$TMP/bin/probe"
chown "$USER_ID:$USER_ID" "$TMP/home"
# A /run/user of this namespace only.
mount -t tmpfs -o mode=755 vortex-test-run /run/user
RUNTIME=/run/user/$USER_ID
[ "$(getent passwd "$USER_ID" | cut -d: -f6)" = /nonexistent ] ||
  fail "user $USER_ID has a home: the lock would have a second place"

# Runs a command as the user with the session's environment (DISPLAY and
# WAYLAND_DISPLAY given before the command, as env takes them). PATH holds only the
# test's programs: no gsettings for the watcher to ask.
# A job started with "${AS_USER[@]}" is the command itself (a function run with & would
# be a subshell between).
as_user_command() {
  AS_USER=(setpriv --reuid "$USER_ID" --regid "$USER_ID" --clear-groups env -i PATH="$TMP/bin"
    HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/home/config" XDG_RUNTIME_DIR="$RUNTIME"
    DBUS_SESSION_BUS_ADDRESS="$BUS")
}
as_user() {
  as_user_command
  "${AS_USER[@]}" "$@"
}
running() { kill -0 "$1" 2>/dev/null; }
watchers() { pgrep -u "$USER_ID" -f -- "--on-idle [0-9]" | sort || true; }
ENTRY=$TMP/home/config/autostart/vortex-on-idle.desktop

start_bus() {
  local bus
  bus=$(setpriv --reuid "$USER_ID" --regid "$USER_ID" --clear-groups \
    dbus-daemon --session --fork --print-address=1 --print-pid=1)
  BUS_PID=$(sed -n 2p <<<"$bus")
  BUS=$(head -n1 <<<"$bus")
}
# The stand-in, fed through FIFO $TMP/monitor: `tell LINE`.
start_monitor() {
  rm -f "$TMP/monitor" "$TMP/monitor.log"
  mkfifo "$TMP/monitor"
  as_user_command
  "${AS_USER[@]}" "$TMP/bin/fake_idle_monitor" <"$TMP/monitor" >"$TMP/monitor.log" 2>&1 &
  exec 7>"$TMP/monitor"
  wait_for "grep -q ready '$TMP/monitor.log'" 10 || fail "no stand-in: $(cat "$TMP/monitor.log")"
}
tell() { echo "$1" >&7; }
said() { grep -c "$1" "$TMP/monitor.log" || true; }
last_watch() { awk '$1 == "AddIdleWatch" { id = $3 } END { print id }' "$TMP/monitor.log"; }

start_bus
start_monitor

# --- What the source takes from the bus, driven alone by the probe.
: >"$TMP/probe.log"
as_user_command
"${AS_USER[@]}" "$TMP/bin/probe" 1000 >"$TMP/probe.log" 2>&1 &
PROBE=$!
expect_probe() {
  wait_for "[ \"\$(sed -n $1p '$TMP/probe.log')\" = '$2' ]" "${3:-10}" ||
    fail "line $1 of the probe is not '$2': $(cat "$TMP/probe.log")"
}
expect_probe 1 armed
id=$(last_watch)
# Another connection fires the watch by its id, and the owner with another
# signature; the probe answers a ping after both.
as_user /usr/bin/gdbus emit --session --object-path /org/gnome/Mutter/IdleMonitor/Core \
  --signal org.gnome.Mutter.IdleMonitor.WatchFired "uint32 $id" >/dev/null
tell "fire-pair $id"
tell sync
wait_for "grep -q 'synced 1' '$TMP/monitor.log'" 30 || fail "the probe did not answer the ping"
[ "$(cat "$TMP/probe.log")" = armed ] ||
  fail "a WatchFired from another connection or of another signature was taken: $(cat "$TMP/probe.log")"
tell "fire $id"
expect_probe 2 "idle inhibited=0 locked=0"
pass "WatchFired counts only from the IdleMonitor's owner, with one id"

tell leave
expect_probe 3 active
tell return
wait_for "[ \$(said '^AddIdleWatch 1000 ') -eq 2 ]" 10 ||
  fail "no new watch once the IdleMonitor came back: $(cat "$TMP/probe.log")"
tell "fire $(last_watch)"
expect_probe 4 "idle inhibited=0 locked=0"
pass "the IdleMonitor leaving the bus and coming back, the source watches the new one"

# (The owner's leave may come first, as the bus drops its connections.)
kill "$BUS_PID"
wait_for "[ \"\$(tail -n1 '$TMP/probe.log')\" = gone ]" 10 ||
  fail "the probe did not see the bus close: $(cat "$TMP/probe.log")"
wait_for "! running $PROBE" 10 || fail "the probe outlived the bus"
pass "the bus closing ends the source"

# --- The watcher: its lock, and a monitor that fails it.
start_bus
start_monitor
# A command that must end at once: one that does not is ended after 20 s.
briefly() { as_user DISPLAY=:191 /usr/bin/timeout 20 "$TMP/bin/vortex" "$@"; }
refused() {  # $1: what; then vortex's arguments
  local what=$1 status=0
  shift
  briefly "$@" >"$TMP/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] && grep -q "no private folder for the watcher's lock" "$TMP/out" ||
    fail "$what: status $status: $(cat "$TMP/out")"
  [ -z "$(watchers)" ] || fail "$what: a watcher runs: $(watchers)"
  [ ! -e "$ENTRY" ] || fail "$what: the autostart entry is written"
}
refused "no /run/user folder" --on-idle 1
refused "no /run/user folder, enable" --on-idle-enable 1
install -d -m 700 -o "$USER_ID" -g "$USER_ID" "$RUNTIME"
LOCK=$RUNTIME/vortex-on-idle-:191.lock
for planted in fifo link folder; do
  case $planted in
    fifo) mkfifo -m 600 "$LOCK" ;;
    link) ln -s "$TMP/home/elsewhere" "$LOCK" ;;
    folder) mkdir -m 700 "$LOCK" ;;
  esac
  chown -h "$USER_ID:$USER_ID" "$LOCK"
  refused "a $planted at the lock's place" --on-idle 1
  refused "a $planted at the lock's place, enable" --on-idle-enable 1
  rm -rf "$LOCK"
done
pass "without its lock no watcher runs and no entry is written: $(cat "$TMP/out")"

for answer in zero error; do
  tell "answer $answer"
  status=0
  briefly --on-idle 1 >"$TMP/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "AddIdleWatch answering $answer: status $status: $(cat "$TMP/out")"
  grep -q "Resource temporarily unavailable" "$TMP/out" && fail "an unrelated error said: $(cat "$TMP/out")"
  case $answer in
    zero) grep -q "AddIdleWatch answered watch 0" "$TMP/out" ;;
    error) grep -q "AddIdleWatch failed: the monitor refuses" "$TMP/out" ;;
  esac || fail "AddIdleWatch answering $answer: $(cat "$TMP/out")"
  pass "AddIdleWatch answering $answer: $(tail -n1 "$TMP/out")"
done
tell "answer normal"

# A monitor that never answers the watch for input: the watcher goes on after the
# call's deadline, and SIGTERM during the call ends it.
tell "answer never"
as_user_command
"${AS_USER[@]}" DISPLAY=:191 "$TMP/bin/vortex" --on-idle 0.05 2>"$TMP/watcher.err" &
WATCHER=$!
wait_for "[ \$(said '^AddIdleWatch 3000 ') -eq 1 ]" 10 || fail "no watcher: $(cat "$TMP/watcher.err")"
for call in 1 2; do
  tell "fire $(last_watch)"
  wait_for "[ \$(said '^unanswered AddUserActiveWatch') -eq $call ]" 15 ||
    fail "the watcher did not come back from the call that never ends: $(cat "$TMP/monitor.log")"
done
pass "a call that is never answered holds the watcher only until its deadline"
start=$(date +%s%N)
kill -TERM "$WATCHER"
# Looked at every 10 ms, for the measure: up to 10 s.
for _ in $(seq 1000); do
  running "$WATCHER" || break
  sleep 0.01
done
running "$WATCHER" && fail "SIGTERM did not end the watcher waiting for an answer"
ended_ms=$((($(date +%s%N) - start) / 1000000))
status=0
wait "$WATCHER" || status=$?
[ "$status" -eq 143 ] || fail "the watcher ended with status $status, not by SIGTERM"
pass "SIGTERM ends the watcher waiting for an answer (seen gone after ${ended_ms} ms)"

# Another program floods the bus with the signals the watcher listens to, while the
# watcher waits for an answer: the bus passes on none of them.
as_user_command
"${AS_USER[@]}" DISPLAY=:191 "$TMP/bin/vortex" --on-idle 0.05 2>"$TMP/watcher.err" &
WATCHER=$!
wait_for "[ \$(said '^AddIdleWatch 3000 ') -eq 2 ]" 10 || fail "no watcher: $(cat "$TMP/watcher.err")"
tell "fire $(last_watch)"
wait_for "[ \$(said '^unanswered AddUserActiveWatch') -eq 3 ]" 15 || fail "the watcher did not call"
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$WATCHER/status"; }
before_kb=$(peak_kb)
as_user "$TMP/bin/fake_idle_monitor" --flood 100000 "$(last_watch)" >"$TMP/flood.log" 2>&1 ||
  fail "no flood: $(cat "$TMP/flood.log")"
# A call to the watcher's connection is answered once it has read all before it.
tell "fire $(last_watch)"
wait_for "[ \$(said '^unanswered AddUserActiveWatch') -eq 4 ]" 30 || fail "the watcher did not call again"
after_kb=$(peak_kb)
kill -TERM "$WATCHER"
wait_for "! running $WATCHER" 10 || fail "SIGTERM did not end the watcher"
[ $((after_kb - before_kb)) -lt 16384 ] || fail "the watcher's peak went from $before_kb to $after_kb kB"
pass "a flood of 300000 signals from another connection: the watcher's peak from $before_kb to $after_kb kB"
tell "answer normal"

# One watcher per session, its lock named after the session; disable, run without a
# display, finds the watchers of every session.
as_user DISPLAY=:191 "$TMP/bin/vortex" --on-idle-enable 5 >"$TMP/out" 2>&1 ||
  fail "enable failed: $(cat "$TMP/out")"
first=$(watchers)
[ -n "$first" ] && [ -f "$LOCK" ] || fail "enable started no watcher with lock $LOCK: $(ls "$RUNTIME")"
as_user DISPLAY=:191 "$TMP/bin/vortex" --on-idle-enable 5 >"$TMP/out" 2>&1 ||
  fail "the second enable failed: $(cat "$TMP/out")"
second=$(watchers)
[ "$(wc -l <<<"$second")" -eq 1 ] && [ "$second" != "$first" ] ||
  fail "a second enable did not replace the watcher: $first, then $second"
pass "--on-idle-enable again replaces the session's watcher"
as_user_command
"${AS_USER[@]}" DISPLAY=:191 WAYLAND_DISPLAY=wayland-7 "$TMP/bin/vortex" --on-idle 5 2>"$TMP/wayland.err" &
wait_for "[ -f '$RUNTIME/vortex-on-idle-wayland-7.lock' ]" 10 ||
  fail "the watcher of a Wayland session with Xwayland :191 has no lock of wayland-7: $(ls "$RUNTIME"; cat "$TMP/wayland.err")"
wait_for "[ \$(watchers | wc -l) -eq 2 ]" 10 || fail "not two watchers: $(watchers)"
pass "a Wayland session's watcher is named after its Wayland display, not its Xwayland"
# A third, stopped (SIGSTOP), does not end on SIGTERM: disable says so, and fails.
as_user_command
"${AS_USER[@]}" DISPLAY=:192 "$TMP/bin/vortex" --on-idle 5 2>/dev/null &
STUBBORN=$!
wait_for "[ -f '$RUNTIME/vortex-on-idle-:192.lock' ] && [ \$(watchers | wc -l) -eq 3 ]" 10 ||
  fail "no third watcher: $(watchers)"
kill -STOP "$STUBBORN"
status=0
as_user "$TMP/bin/vortex" --on-idle-disable >"$TMP/out" 2>"$TMP/err" || status=$?
kill -CONT "$STUBBORN"
[ "$status" -eq 1 ] || fail "disable with a watcher that does not end: status $status: $(cat "$TMP/out" "$TMP/err")"
grep -q "the watcher of :192 (process $STUBBORN) did not end within 5 seconds" "$TMP/err" ||
  fail "disable did not say which watcher did not end: $(cat "$TMP/err")"
grep -q "the watcher of :191 (process $second)" "$TMP/out" && grep -q "the watcher of wayland-7" "$TMP/out" ||
  fail "disable did not say which watchers it stopped: $(cat "$TMP/out")"
grep -q ":192" "$TMP/out" && fail "disable counts the watcher that did not end as stopped: $(cat "$TMP/out")"
wait_for "[ -z \"\$(watchers)\" ]" 10 || fail "watchers left: $(watchers)"
[ ! -e "$ENTRY" ] || fail "the autostart entry is left"
pass "--on-idle-disable without a display stops every watcher and says which: $(cat "$TMP/out")"
pass "and says which did not end: $(cat "$TMP/err")"
