# Shared by the idle watcher's end-to-end scripts (after checks.sh): the runs a watcher
# started, and waiting for the next one.

# The runs (vortex /S) that watcher $1 started and that still go.
runs_of() { pgrep -P "$1" -x vortex || true; }
# Waits for watcher $1 to start a run other than $2 (none given: any): RUN.
wait_run() {
  wait_for "[ -n \"\$(runs_of $1)\" ] && [ \"\$(runs_of $1)\" != '${2:-}' ]" 20 ||
    fail "no run started after the idle time: $(stderr_of "$1")"
  RUN=$(runs_of "$1")
}

# A stand-in for logind on a system bus of the test's own, for its lock hint; the
# session's own cleanup $1 runs at exit after the bus ends. Needs as_user,
# user_command and logind_stand_in.py in $WL_TMP/bin. Sets SYSTEM_BUS (the variable
# to give a command) and SYSTEM_BUS_PID.
start_logind_stand_in() {
  local bus
  bus=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
  SYSTEM_BUS_PID=$(sed -n 2p <<<"$bus")
  SYSTEM_BUS=DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 <<<"$bus")
  trap "kill $SYSTEM_BUS_PID 2>/dev/null; $1" EXIT
  user_command
  "${USER_COMMAND[@]}" "$SYSTEM_BUS" "$WL_TMP/bin/logind_stand_in.py" >"$WL_TMP/logind.log" 2>&1 &
  wait_for "grep -q ready '$WL_TMP/logind.log'" 10 || fail "no logind stand-in: $(cat "$WL_TMP/logind.log")"
}
# Sets the stand-in's lock hint to $1 (true or false).
set_locked_hint() {
  as_user "$SYSTEM_BUS" gdbus call --system --dest org.freedesktop.login1 \
    --object-path /org/freedesktop/login1/session/auto \
    --method org.freedesktop.login1.Session.SetLockedHint "$1" >/dev/null
}
