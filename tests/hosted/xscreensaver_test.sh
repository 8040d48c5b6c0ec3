#!/usr/bin/env bash
# The real xscreensaver daemon runs vortex as its display program on two monitors
# side by side: one copy per monitor, each drawing into the daemon's window named by
# XSCREENSAVER_WINDOW, no window of its own, green rain that changes on both; after
# -deactivate every copy is gone within 3 s and the daemon logged no crash.
#   xscreensaver_test.sh path/to/vortex [program as ~/.xscreensaver names it]
E2E_SIZE=2048x768
source "$(dirname "$0")/hosted_lib.sh"

xrandr --setmonitor left 1024/271x768/203+0+0 screen >/dev/null
xrandr --setmonitor right 1024/271x768/203+1024+0 none >/dev/null
[ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] || fail "two monitors expected"

make_host_home
# The host user may not reach a build tree under a private home: give it a copy.
command=${2:-$(realpath "$VORTEX")}
if [ $# -lt 2 ] && ! as_host_user test -x "$command"; then
  mkdir "$HOST_HOME/bin"
  cp "$VORTEX" "$HOST_HOME/bin/vortex"
  command=$HOST_HOME/bin/vortex
fi
cat >"$HOST_HOME/.xscreensaver" <<END
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	\\
		$command --root \\n\\

END
chown "$HOST_USER:" "$HOST_HOME/.xscreensaver"
LOG=$HOST_HOME/xscreensaver.log

as_host_user xscreensaver -no-splash -verbose -log "$LOG" >"$E2E_TMP/daemon.out" 2>&1 &
DAEMON_PID=$!
wait_for "as_host_user xscreensaver-command -time >/dev/null 2>&1" 20 ||
  fail "the daemon did not start: $(cat "$E2E_TMP/daemon.out")"

as_host_user xscreensaver-command -select 1 >/dev/null
wait_for '[ "$(count_copies)" -eq 2 ]' 15 ||
  fail "$(count_copies) copies of vortex running, 2 expected; log: $(tail -n 5 "$LOG")"
pass "one copy of vortex per monitor"

# Each copy draws into a window of the daemon: its own monitor's, named in hex.
windows=""
for pid in $(hosted_copies); do
  id=$(environment_of "$pid" XSCREENSAVER_WINDOW)
  [[ "$id" =~ ^0x[0-9a-fA-F]+$ ]] || fail "copy $pid: XSCREENSAVER_WINDOW is \"$id\""
  windows+="$(printf '0x%x' "$id") "
done
for geometry in 1024x768+0+0 1024x768+1024+0; do
  drawn=""
  for id in $(top_windows | grep " $geometry " | awk '{print $1}'); do
    [[ " $windows" == *" $(printf '0x%x' "$id") "* ]] && drawn=$id
  done
  [ -n "$drawn" ] || fail "no copy draws into a window covering $geometry"
done
pass "each copy has XSCREENSAVER_WINDOW, one per monitor's window: $windows"

sleep 1
not_daemon=$(top_windows | grep -v '("xscreensaver" "XScreenSaver")' || true)
[ -z "$not_daemon" ] || fail "top-level windows not the daemon's: $not_daemon"
pass "no top-level window but the daemon's"

screenshot "$E2E_TMP/a.png"
sleep 1
screenshot "$E2E_TMP/b.png"
expect_rain "left monitor" "$E2E_TMP/a.png" "$E2E_TMP/b.png" 0 0 1024 768
expect_rain "right monitor" "$E2E_TMP/a.png" "$E2E_TMP/b.png" 1024 0 1024 768

as_host_user xscreensaver-command -deactivate >/dev/null
wait_for '[ "$(count_copies)" -eq 0 ]' 3 || fail "$(count_copies) copies still running 3 s after -deactivate"
pass "every copy gone within 3 s of -deactivate"
if grep -i "crash" "$LOG"; then fail "the daemon logged a crash"; fi
pass "no crash in the daemon's log"

kill "$DAEMON_PID"
wait "$DAEMON_PID" 2>/dev/null || true
