#!/usr/bin/env bash
# /P ends at once: no window, no settings file, no lock, no display needed. And a run
# without a display says why and fails instead of crashing.
source "$(dirname "$0")/lib.sh"

for arguments in "/P" "/p 4711"; do
  start_vortex $arguments
  wait_exit "$VORTEX_PID" 5
  [ "$EXIT_STATUS" -eq 0 ] || fail "vortex $arguments ended with status $EXIT_STATUS"
  [ -z "$(stderr_of "$VORTEX_PID")" ] || fail "vortex $arguments wrote: $(stderr_of "$VORTEX_PID")"
done
[ -z "$(top_windows)" ] || fail "a window was left: $(top_windows)"
[ ! -e "$SETTINGS_FILE" ] || fail "/P touched the settings file"
[ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "/P left files in the runtime folder"
pass "/P ends at once with status 0, touching nothing"

DISPLAY= "$VORTEX" /P || fail "/P needs a display"
pass "/P needs no display"

status=0
DISPLAY= "$VORTEX" /S 2>"$E2E_TMP/no-display.err" || status=$?
[ "$status" -ne 0 ] || fail "a run without a display ended with status 0"
[ "$status" -lt 128 ] || fail "a run without a display crashed (status $status)"
grep -q "^vortex: cannot open the display" "$E2E_TMP/no-display.err" ||
  fail "no clear message without a display: $(cat "$E2E_TMP/no-display.err")"
pass "a run without a display says so and ends with status $status"
