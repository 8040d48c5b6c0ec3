#!/usr/bin/env bash
# xsecurelock's saver interface: its saver_xscreensaver module runs vortex -root with
# XSCREENSAVER_WINDOW in decimal; vortex draws into that window, fitted and centred
# with black around, and a TERM to the saver's process group ends it.
#   xsecurelock_test.sh path/to/vortex
source "$(dirname "$0")/hosted_lib.sh"

SAVER=/usr/libexec/xsecurelock/saver_xscreensaver
[ -x "$SAVER" ] || fail "xsecurelock's $SAVER is missing"

# Wider than the 4:3 rain, so the fit leaves black bands left and right.
start_host_window 900 450

# With no ~/.xscreensaver the module runs every program in its folder with -root.
mkdir "$E2E_TMP/hacks" "$E2E_TMP/home"
ln -s "$(realpath "$VORTEX")" "$E2E_TMP/hacks/vortex"
HOME="$E2E_TMP/home" XSECURELOCK_XSCREENSAVER_PATH="$E2E_TMP/hacks" \
  XSCREENSAVER_WINDOW="$HOST_WINDOW" setsid "$SAVER" >"$E2E_TMP/saver.log" 2>&1 &
SAVER_PID=$!
wait_for '[ "$(count_copies)" -eq 1 ]' 10 || fail "vortex did not start: $(cat "$E2E_TMP/saver.log")"
copy=$(hosted_copies)
[ "$(environment_of "$copy" XSCREENSAVER_WINDOW)" = "$HOST_WINDOW" ] ||
  fail "XSCREENSAVER_WINDOW of the copy is not $HOST_WINDOW"
tr '\0' ' ' <"/proc/$copy/cmdline" | grep -q -- ' -root $' || fail "not started with -root"
pass "saver_xscreensaver started vortex -root with XSCREENSAVER_WINDOW=$HOST_WINDOW"

sleep 2
# 800 x 600 fitted into 900 x 450 is 600 x 450 at 150..750.
expect_window_rain "the host's window" "$HOST_WINDOW" 150 0 600 450
for band in "0 0" "752 0"; do
  set -- $band
  [ "$(channel_max "$E2E_TMP/b.png" G "$1" "$2" 148 450)" -eq 0 ] ||
    fail "the band at x=$1 beside the fitted rain is not black"
done
pass "the rain is fitted and centred, black beside it"
[ "$(top_windows | grep -vc '"host window"')" -eq 0 ] ||
  fail "top-level windows besides the host's: $(top_windows)"
pass "no window of its own"

# xsecurelock ends its saver with a TERM to the saver's process group.
kill -TERM -- "-$SAVER_PID"
wait_for '[ "$(count_copies)" -eq 0 ]' 3 || fail "vortex still running 3 s after TERM"
pass "TERM to the saver's group ends vortex"
