#!/usr/bin/env bash
# Nothing vortex starts outlives it. Without a session bus, libdbus would launch
# dbus-launch and a dbus-daemon for the display when SDL starts, and they stayed
# after every run (and dbus-launch's window with them). Under a bare Xvfb with no
# session bus, after a hosted run and a saver run, no such helper belongs to this
# display and no window is left on it.
#   dbus_helper_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"
unset DBUS_SESSION_BUS_ADDRESS

# dbus-launch and dbus-daemon processes started for this display.
helpers() {
  local pid
  for pid in $(pgrep -x 'dbus-launch|dbus-daemon' || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxE "DISPLAY=$DISPLAY(\.0)?" &&
      echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
  done
  return 0
}

# Helpers a run of an older vortex left for an earlier server of the same display
# number are not this run's.
before=$(helpers)
for mode in -root /S; do
  start_vortex "$mode"
  sleep 2
  kill "$VORTEX_PID"
  wait_exit "$VORTEX_PID" 3
  sleep 0.5
  left=$(comm -13 <(echo "$before" | sort) <(helpers | sort))
  [ -z "$left" ] || fail "vortex $mode left helpers behind: $left"
  [ -z "$(top_windows)" ] || fail "vortex $mode left windows behind: $(top_windows)"
  pass "vortex $mode leaves no helper process and no window"
done
