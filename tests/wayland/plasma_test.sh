#!/usr/bin/env bash
# The idle watcher in a Plasma session of KDE's own services: KWin 5.27 (serving
# org.freedesktop.ScreenSaver and the lock screen) on its X11-windowed backend in an
# Xvfb, powerdevil, a session bus of their own and a logind stand-in on a system bus
# of the test's. A held org.freedesktop.ScreenSaver inhibition (what Chromium holds
# while a video plays) keeps runs away though KWin's ext-idle-notify-v1 reports
# idleness, and its release starts a new idle period, whose end starts a run; an
# inhibition of sleep alone does not keep runs away. KDE's lock over a run
# (org.freedesktop.ScreenSaver.Lock, logind's LockSession) ends it, and keeps new runs
# away until it goes.
#   usage: plasma_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/plasma_lib.sh"
install -m 755 "$(dirname "$0")/kde_inhibitor.py" "$WL_TMP/bin/kde_inhibitor.py"
start_plasma
[ -z "$(inhibitions)" ] || fail "powerdevil lists inhibitions before any was taken: $(inhibitions)"

# Input KWin sees: pointer moves on its Xvfb, spaced (a run's loader takes none).
wiggle() {
  local step
  for step in 1 2 3 4 5; do
    xdotool mousemove $((300 + step * 40)) $((300 + step * 30))
    sleep 0.2
  done
}

"${USER_COMMAND[@]}" "$SYSTEM_BUS" "$WL_TMP/bin/vortex" --on-idle 0.05 2>"$WL_TMP/watcher.err" &
watcher=$!
STDERR_OF[$watcher]=$WL_TMP/watcher.err
wait_run "$watcher"
grep -q "ext-idle-notify-v1, with powerdevil's inhibitions" "$WL_TMP/watcher.err" ||
  fail "the watcher does not follow powerdevil: $(cat "$WL_TMP/watcher.err")"
pass "idle for 3 s, the watcher (ext-idle-notify-v1, with powerdevil's inhibitions) starts a run"
first=$RUN
wait_for "wiggle; ! running $first" 20 || fail "pointer moves did not end the run"

# Holds an inhibition of kind $1 (kde_inhibitor.py's) until it reaches powerdevil, which
# lists it some 5 s after it is taken as "$2"; then ends the run that goes and gives
# input, so that a new idle period begins. The holder's process id: HOLDER.
hold() {
  "${USER_COMMAND[@]}" python3 "$WL_TMP/bin/kde_inhibitor.py" "$1" >"$WL_TMP/$1.log" 2>&1 &
  HOLDER=$!
  wait_for "grep -q held '$WL_TMP/$1.log'" 10 || fail "no inhibition: $(cat "$WL_TMP/$1.log")"
  wait_for "[ \"\$(inhibitions)\" = '$2' ]" 20 || fail "powerdevil does not list $2: $(inhibitions)"
  [ -z "$(runs_of "$watcher")" ] || kill "$(runs_of "$watcher")"
  wait_for "[ -z \"\$(runs_of $watcher)\" ]" 5 || fail "the run did not end on SIGTERM"
  wiggle
}
release() {
  kill -TERM "$HOLDER"
  wait "$HOLDER" 2>/dev/null || true
  wait_for "[ -z \"\$(inhibitions)\" ]" 10 || fail "powerdevil still lists $(inhibitions)"
}

# A download keeps the machine awake, not the screen.
hold download "transmission download"
wait_run "$watcher"
pass "an inhibition of sleep alone (org.freedesktop.PowerManagement.Inhibit) keeps no run away"
release

# A video plays.
hold video "chromium video"
sleep 10
[ -z "$(runs_of "$watcher")" ] || fail "a run started while a video held an org.freedesktop.ScreenSaver inhibition"
pass "while org.freedesktop.ScreenSaver is inhibited (powerdevil lists chromium video), three idle times pass without a run"
# The video stops, its user away: a new idle period starts then, and a run at its end.
release
wait_run "$watcher"
pass "the inhibition released without input, the next idle period starts a run"

# KDE's lock comes over the run: the watcher ends it, and starts none while it stays.
locked_run=$RUN
screensaver Lock >/dev/null || fail "KWin did not lock"
wait_for "! running $locked_run" 15 ||
  fail "the run went on under KDE's lock: $(tail -3 "$WL_TMP/logind.log")"
grep -q "LockedHint True" "$WL_TMP/logind.log" || fail "KDE's lock did not reach logind"
pass "KDE's lock (org.freedesktop.ScreenSaver.Lock) over a run ends it"
wiggle
sleep 10
[ -z "$(runs_of "$watcher")" ] || fail "a run started while KDE's lock was up"
pass "while KDE's lock is up, no run starts"

# logind's UnlockSession and LockSession, as loginctl sends them.
logind() {
  as_user "$SYSTEM_BUS" gdbus call --system --dest org.freedesktop.login1 \
    --object-path /org/freedesktop/login1 --method "org.freedesktop.login1.Manager.$1" auto >/dev/null
}
logind UnlockSession
wait_for "tail -1 '$WL_TMP/logind.log' | grep -q 'LockedHint False'" 10 || fail "KDE's lock did not go"
wiggle
wait_run "$watcher"
pass "the lock gone (logind's UnlockSession), the next idle period starts a run"
logind LockSession
wait_for "! running $RUN" 15 || fail "the run went on under the lock that logind's LockSession brought"
pass "KDE's lock brought by logind's LockSession ends the run"

kill -TERM "$watcher"
wait_exit "$watcher" 5
pass "SIGTERM ends the watcher"

# KDE on X11: the X server's IDLETIME (here KWin's Xvfb, where xdotool's input lands)
# with powerdevil's inhibitions. Unlocked first.
logind UnlockSession
wait_for "tail -1 '$WL_TMP/logind.log' | grep -q 'LockedHint False'" 10 || fail "KDE's lock did not go"
wait_for "[ -z \"\$(inhibitions)\" ]" 10 || fail "powerdevil still lists $(inhibitions) after the lock"
"${USER_COMMAND[@]}" "$SYSTEM_BUS" DISPLAY="$DISPLAY" WAYLAND_DISPLAY= "$WL_TMP/bin/vortex" --on-idle 0.05 \
  2>"$WL_TMP/x11-watcher.err" &
watcher=$!
STDERR_OF[$watcher]=$WL_TMP/x11-watcher.err
wiggle
wait_run "$watcher"
grep -q "IDLETIME counter, with powerdevil's inhibitions" "$WL_TMP/x11-watcher.err" ||
  fail "the X11 watcher does not follow powerdevil: $(cat "$WL_TMP/x11-watcher.err")"
hold video "chromium video"
sleep 10
[ -z "$(runs_of "$watcher")" ] || fail "on X11 a run started while a video held an org.freedesktop.ScreenSaver inhibition"
release
wait_run "$watcher"
pass "on X11 too (IDLETIME, with powerdevil's inhibitions) the inhibition keeps runs away and its release lets one start"
kill -TERM "$watcher"
wait_exit "$watcher" 5
