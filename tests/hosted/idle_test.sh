#!/usr/bin/env bash
# The idle watcher on X11 without a saver daemon (the X server's IDLETIME counter):
# after 2 s without input it starts vortex /S, whose rain covers the screen; xdotool
# input ends that run and the next idle period starts another; a second watcher of
# the session is refused; SIGTERM ends the watcher and its run, and so does the
# display going away. --on-idle-enable writes the autostart entry and starts a
# watcher, --on-idle-disable undoes both. Where xscreensaver runs, the watcher refuses;
# the same user's xscreensaver on another display does not count.
#   idle_test.sh path/to/vortex
source "$(dirname "$0")/hosted_lib.sh"
source "$(dirname "$0")/../tools/idle_checks.sh"

# Sessions start their programs in the home folder, not in the build tree.
cd "$E2E_TMP"

"$VORTEX" --help | grep -q -- "--on-idle MINUTES" || fail "vortex --help does not name the watcher"

start_vortex --on-idle 0.03
watcher=$VORTEX_PID
wait_run "$watcher"
wait_for "screenshot '$E2E_TMP/s.png' && [ \"\$(green_pixels '$E2E_TMP/s.png' 0 0 $SCREEN_WIDTH $SCREEN_HEIGHT)\" -gt 500 ]" 20 ||
  fail "the run the watcher started shows no rain"
pass "after 2 s without input the watcher starts vortex /S, and its rain covers the screen"

# The loader takes no input: keys until the run ends.
first=$RUN
wait_for "xdotool key q; ! running $first" 15 || fail "keys did not end the run the watcher started"
pass "a key ends that run"
wait_run "$watcher" "$first"
pass "the next idle period starts another run"

second_status=0
"$VORTEX" --on-idle 0.03 2>"$E2E_TMP/second.err" || second_status=$?
[ "$second_status" -eq 1 ] && grep -q "already watches this session" "$E2E_TMP/second.err" ||
  fail "a second watcher was not refused ($second_status): $(cat "$E2E_TMP/second.err")"
pass "a second watcher of the session is refused: $(cat "$E2E_TMP/second.err")"

run=$RUN
kill -TERM "$watcher"
wait_exit "$watcher" 5
running "$run" && fail "the watcher ended on SIGTERM and left its run behind"
pass "SIGTERM ends the watcher, and the run it started first"

# The autostart entry: written, and a watcher of its own started now; then undone.
entry=$XDG_CONFIG_HOME/autostart/vortex-on-idle.desktop
"$VORTEX" --on-idle-enable 0.5 >"$E2E_TMP/enable.out" 2>&1 || fail "enable failed: $(cat "$E2E_TMP/enable.out")"
grep -qx "Exec=$(realpath "$VORTEX") --on-idle 0.5" "$entry" || fail "no autostart entry: $(cat "$entry")"
desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop entry"
enabled=$(pgrep -xf "$(realpath "$VORTEX") --on-idle 0.5") || fail "enable started no watcher"
pass "--on-idle-enable writes $entry and starts a watcher: $(head -1 "$E2E_TMP/enable.out")"
"$VORTEX" --on-idle-disable >"$E2E_TMP/disable.out" 2>&1 || fail "disable failed"
[ ! -e "$entry" ] || fail "--on-idle-disable left the autostart entry"
wait_for "! running $enabled" 5 || fail "--on-idle-disable left the watcher running"
pass "--on-idle-disable removes the entry and stops the watcher: $(cat "$E2E_TMP/disable.out")"

make_host_home
mkdir "$HOST_HOME/bin"
cp "$VORTEX" "$HOST_HOME/bin/vortex"
printf 'mode:\toff\nsplash:\tFalse\n' >"$HOST_HOME/.xscreensaver"
chown "$HOST_USER:" "$HOST_HOME/.xscreensaver"
# The session folder a login would give the user: the watcher keeps its lock there.
host_runtime=/run/user/$(id -u "$HOST_USER")
if [ ! -d "$host_runtime" ]; then
  mkdir -p -m 700 "$host_runtime"
  chown "$HOST_USER:" "$host_runtime"
  HOSTED_CLEANUP+=("$host_runtime")
fi

# The same user's xscreensaver on another display serves another session: this one's
# watcher runs.
Xvfb -displayfd 8 -screen 0 640x480x24 -nolisten tcp -noreset 8>"$E2E_TMP/other-display" \
  >"$E2E_TMP/other-xvfb.log" 2>&1 &
other_xvfb=$!
wait_for "grep -q . '$E2E_TMP/other-display'" 20 || fail "the other Xvfb did not start"
other=":$(head -n1 "$E2E_TMP/other-display")"
# setpriv and env exec: a job started with it is the program itself, for kill.
as_host=(setpriv --reuid "$HOST_USER" --regid "$HOST_USER" --init-groups env -i HOME="$HOST_HOME" PATH=/usr/bin:/bin)
"${as_host[@]}" DISPLAY="$other" xscreensaver -no-splash >"$E2E_TMP/other-daemon.out" 2>&1 &
other_daemon=$!
wait_for "DISPLAY=$other as_host_user xscreensaver-command -time >/dev/null 2>&1" 20 ||
  fail "xscreensaver did not start on $other: $(cat "$E2E_TMP/other-daemon.out")"
"${as_host[@]}" DISPLAY="$DISPLAY" "$HOST_HOME/bin/vortex" --on-idle 1 2>"$E2E_TMP/beside-other.err" &
beside_other=$!
wait_for "grep -q 'a run starts after' '$E2E_TMP/beside-other.err'" 10 ||
  fail "xscreensaver on $other kept the watcher of $DISPLAY away: $(cat "$E2E_TMP/beside-other.err")"
grep -q "a run starts after 1 minute without input" "$E2E_TMP/beside-other.err" ||
  fail "not in the singular: $(cat "$E2E_TMP/beside-other.err")"
kill "$beside_other" "$other_daemon"
wait "$beside_other" "$other_daemon" 2>/dev/null || true
kill "$other_xvfb"
pass "xscreensaver of the same user on another display ($other) leaves this session's watcher be: $(cat "$E2E_TMP/beside-other.err")"

# xscreensaver runs: the watcher leaves the session to it.
as_host_user xscreensaver -no-splash >"$E2E_TMP/daemon.out" 2>&1 &
wait_for "as_host_user xscreensaver-command -time >/dev/null 2>&1" 20 ||
  fail "xscreensaver did not start: $(cat "$E2E_TMP/daemon.out")"
refused=0
as_host_user "$HOST_HOME/bin/vortex" --on-idle 0.03 2>"$E2E_TMP/refused.err" || refused=$?
[ "$refused" -eq 1 ] && grep -q "xscreensaver runs in this session" "$E2E_TMP/refused.err" ||
  fail "the watcher did not refuse beside xscreensaver ($refused): $(cat "$E2E_TMP/refused.err")"
pass "beside a running xscreensaver the watcher refuses: $(cat "$E2E_TMP/refused.err")"

# The display gone: the watcher and its run end.
start_vortex --on-idle 0.03
watcher=$VORTEX_PID
wait_run "$watcher"
run=$RUN
kill "$XVFB_PID"
wait_exit "$watcher" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the watcher ended with $EXIT_STATUS when the display went"
wait_for "! running $run" 5 || fail "the display went, and the run outlived its watcher"
pass "the display gone, the watcher ends and leaves no run: $(stderr_of "$watcher" | tail -1)"
