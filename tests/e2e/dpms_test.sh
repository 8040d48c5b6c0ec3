#!/usr/bin/env bash
# A run while DPMS has the monitors powered down. Xvfb has no DPMS: fake_dpms.c,
# preloaded, answers vortex's own DPMS calls with the level the test writes.
# - off (and standby, suspend): within a couple of seconds the screen stands still and
#   the process sleeps but for one look a second (CPU and wake-ups printed beside
#   those of the drawing run); on: the same rain goes on where it stopped;
# - a key while off still ends the run with status 0.
#   dpms_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"

shim=$E2E_TMP/fake_dpms.so
gcc -shared -fPIC -O2 -o "$shim" "$(dirname "$0")/fake_dpms.c" || fail "cannot build the DPMS shim"
export FAKE_DPMS_FILE=$E2E_TMP/dpms
echo on >"$FAKE_DPMS_FILE"

# A vortex built with AddressSanitizer wants its runtime loaded first.
asan=$(ldd "$VORTEX" | awk '/libasan/ { print $3 }')
LD_PRELOAD="${asan:+$asan }$shim" start_vortex /S
run=$VORTEX_PID
wait_for saver_window_shown 15 || fail "the rain did not start: $(stderr_of "$run")"
wait_for keeps_moving 10 || fail "the rain does not move"
drawing=$(usage_over "$run" 3)

for level in off standby suspend; do
  echo "$level" >"$FAKE_DPMS_FILE"
  wait_for stands_still 5 || fail "the rain goes on with the monitors in $level"
  screenshot "$E2E_TMP/$level.png"
  if [ "$level" = off ]; then
    off=$(usage_over "$run" 3)
    echo "measured: monitors on: CPU ${drawing% *} %, ${drawing#* } wake-ups/s; off: CPU ${off% *} %, ${off#* } wake-ups/s"
    stands_still || fail "the rain moved with the monitors off"
  fi
  echo on >"$FAKE_DPMS_FILE"
  sleep 1.5
  screenshot "$E2E_TMP/$level-on.png"
  kept=$(( SCREEN_WIDTH * SCREEN_HEIGHT -
    $(pixels_changed "$E2E_TMP/$level.png" "$E2E_TMP/$level-on.png" 0 0 "$SCREEN_WIDTH" "$SCREEN_HEIGHT") ))
  [ "$kept" -gt $(( SCREEN_WIDTH * SCREEN_HEIGHT * 8 / 10 )) ] ||
    fail "not the same rain after $level: $kept pixels kept"
  keeps_moving || fail "the rain did not go on after $level"
done
pass "off, standby, suspend: the screen stands still; on: the same rain goes on"

echo off >"$FAKE_DPMS_FILE"
wait_for stands_still 5 || fail "the rain goes on with the monitors off"
xdotool key shift
wait_exit "$run" 5
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
pass "a key with the monitors off ends the run with status 0"
