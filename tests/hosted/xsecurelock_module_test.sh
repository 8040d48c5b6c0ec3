#!/usr/bin/env bash
# The package's xsecurelock saver module, run as xsecurelock runs it: its
# saver_multiplex gives each screen a window of its own and starts
# XSECURELOCK_SAVER=saver_vortex there, which runs vortex -window-id with that
# window; the rain shows in it, and a TERM to the saver's process group ends it.
# Needs the package installed.
#   xsecurelock_module_test.sh /usr/bin/vortex
source "$(dirname "$0")/hosted_lib.sh"

HELPERS=/usr/libexec/xsecurelock
[ -x "$HELPERS/saver_vortex" ] || fail "$HELPERS/saver_vortex is missing: install the package"
start_host_window 800 600
# xsecurelock starts its helpers in their folder, and saver_multiplex looks for the
# module there.
(cd "$HELPERS" && XSECURELOCK_SAVER=saver_vortex XSCREENSAVER_WINDOW="$HOST_WINDOW" \
  exec setsid ./saver_multiplex) >"$E2E_TMP/saver.log" 2>&1 &
SAVER_PID=$!
wait_for '[ "$(count_copies)" -eq 1 ]' 10 || fail "vortex did not start: $(cat "$E2E_TMP/saver.log")"
copy=$(hosted_copies)
window=$(environment_of "$copy" XSCREENSAVER_WINDOW)
arguments=$(tr '\0' ' ' <"/proc/$copy/cmdline")
[ "$arguments" = "vortex -window-id $window " ] || fail "the module runs \"$arguments\""
pass "saver_vortex runs \"$arguments\" in the window saver_multiplex made"

sleep 1
expect_window_rain "the screen's window" "$HOST_WINDOW" 0 0 800 600
kill -TERM -- "-$SAVER_PID"
wait_for '[ "$(count_copies)" -eq 0 ]' 3 || fail "vortex still running 3 s after TERM"
pass "TERM to the saver's group ends vortex"
