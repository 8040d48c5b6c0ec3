#!/usr/bin/env bash
# vortex.scr under wine while nobody can see the screen, told by the real messages
# (display_probe.c delivers them to the saver window, as Windows would):
# - display off: the screen stands still, the process sleeps (its CPU time and its
#   threads' context switches over 5 s are printed beside those of a run that draws);
#   display on: the same rain goes on where it stopped, not the loader nor a new rain;
# - a dimmed display is still seen: the rain goes on;
# - session locked: still; unlocked: the rain goes on;
# - a key while the display is off still ends the run with status 0;
# - the notifications are registered for every saver window, as wine's stubs log them
#   (WINEDEBUG=fixme), with no failure reported; told it is Windows 7, the saver asks
#   for GUID_MONITOR_POWER_ON instead, and sleeps and wakes by it.
# Usage: tests/win/wine_display_off_test.sh path/to/vortex.scr
source "$(dirname "$0")/lib.sh"
start_wine

PROBE="$E2E_TMP/display_probe.exe"
"$MINGW_GCC" -O2 -o "$PROBE" "$WIN_TESTS/display_probe.c" || fail "cannot build the probe"
probe() { timeout 60 wine "$PROBE" "$1" | tr -d '\r' | grep . && fail "the probe failed ($1)" || true; }

# Pixels that differ between two screenshots of the rain's area.
RAIN_AREA=$(to_screen 0 0 800 600)
differ() { pixels_changed "$1" "$2" $RAIN_AREA; }
# The Linux process that runs vortex.scr itself (wine starts it through start.exe):
# the one of this prefix whose first argument is the .scr.
scr_process() {
  local dir
  for dir in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | head -n1 | grep -q 'vortex\.scr$' || continue
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    basename "$dir"
    return
  done
}

# Wine's stubs of the registrations log each call and its arguments.
registrations() { # RUN FUNCTION
  stderr_of "$1" | tr -d '\r' | grep "fixme:[a-z]*:$2 " || true
}
# Every window that registered for the display's state registered with GUID $2 and for
# the session's changes, and nothing was reported.
registered_with() { # RUN GUID
  local power session
  power=$(registrations "$1" RegisterPowerSettingNotification)
  session=$(registrations "$1" WTSRegisterSessionNotification)
  [ -n "$power" ] || fail "no display notification registered: $(stderr_of "$1" | head)"
  ! grep -v "{$2}" <<<"$power" || fail "registered for another setting than {$2}"
  [ "$(wc -l <<<"$session")" -eq "$(wc -l <<<"$power")" ] ||
    fail "$(wc -l <<<"$power") windows registered for the display, $(wc -l <<<"$session") for the session"
  ! stderr_of "$1" | grep 'vortex: not told' || fail "a registration was reported as failed"
}
CONSOLE_DISPLAY_STATE=6fe69556-704a-47a0-8f24-c28d936fda47
MONITOR_POWER_ON=02731015-4510-4526-99e6-e5a17ebd1aea
# Starts the saver with wine posing as Windows $1 (its own default may be an older
# one) and checks that it registered for the display's setting $2; the run in $run.
start_rain_on() { # VERSION GUID
  wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1 || fail "cannot pose as $1"
  xdotool mousemove 640 360
  WINEDEBUG=fixme+win,fixme+wtsapi start_scr /S
  run=$SCR_PID
  wait_for rain_started 60 || fail "the rain did not start on $1"
  registered_with "$run" "$2"
}

start_rain_on win10 "$CONSOLE_DISPLAY_STATE"
pass "each saver window registered for the console display's state and the session's changes"
scr=$(scr_process)
[ -n "$scr" ] || fail "cannot find the process of vortex.scr"
sleep 2
drawing=$(usage_over "$scr" 5)

probe off
wait_for "stands_still $RAIN_AREA" 5 || fail "the rain goes on with the display off"
screenshot "$E2E_TMP/off.png"
off=$(usage_over "$scr" 5)
echo "measured: display on: CPU ${drawing% *} %, ${drawing#* } wake-ups/s; off: CPU ${off% *} %, ${off#* } wake-ups/s"
stands_still $RAIN_AREA || fail "the rain moved with the display off"
pass "display off: the screen stands still"

probe on
sleep 0.3
screenshot "$E2E_TMP/on.png"
keeps_moving $RAIN_AREA || fail "the rain did not go on with the display on"
loader_shown && ! saver_shown && fail "the loader again"
# The same rain: most of what was on the screen is still there a moment later.
read -r _ _ w h <<<"$RAIN_AREA"
kept=$(( w * h - $(differ "$E2E_TMP/off.png" "$E2E_TMP/on.png") ))
[ "$kept" -gt $(( w * h * 9 / 10 )) ] || fail "not the same rain: $kept of $((w * h)) pixels kept"
pass "display on: the same rain goes on where it stopped"

probe dimmed
keeps_moving $RAIN_AREA || fail "a dimmed display stopped the rain"
probe lock
wait_for "stands_still $RAIN_AREA" 5 || fail "the rain goes on in a locked session"
probe unlock
keeps_moving $RAIN_AREA || fail "the rain did not go on after the unlock"
pass "dimmed: the rain goes on; locked: it stops; unlocked: it goes on"

probe off
wait_for "stands_still $RAIN_AREA" 5 || fail "the rain goes on with the display off"
xdotool key shift
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
pass "a key with the display off ends the run with status 0"

# Windows 7 has no console display state: the monitor's power tells the same.
start_rain_on win7 "$MONITOR_POWER_ON"
probe monitor-off
wait_for "stands_still $RAIN_AREA" 5 || fail "the rain goes on with the monitor off"
probe monitor-on
keeps_moving $RAIN_AREA || fail "the rain did not go on with the monitor on"
xdotool key shift
wait_exit "$run" 10
pass "Windows 7: registered for the monitor's power, which stops and starts the rain"
