#!/usr/bin/env bash
# The README's swayidle line on a headless sway: idle for the timeout, swayidle starts
# vortex /S, whose loader comes up on the output; a key ends that run with status 0.
#   usage: swayidle_test.sh path/to/vortex path/to/virtual_pointer
source "$(dirname "$0")/lib.sh"

start_sway 1024x768
user_command
"${USER_COMMAND[@]}" swayidle -w timeout 2 "$WL_TMP/bin/vortex /S" >"$WL_TMP/swayidle.log" 2>&1 &
swayidle=$!
saver() { pgrep -u "$WL_USER" -xf "$WL_TMP/bin/vortex /S"; }
wait_for "saver >/dev/null" 15 || fail "swayidle did not start vortex: $(cat "$WL_TMP/swayidle.log")"
run=$(saver)
wait_for "rain_moves_on 1" 20 || fail "no rain from the vortex swayidle started"
pass "idle for 2 s, swayidle starts vortex /S and the rain covers the output"

as_user wtype -s 300 q
wait_for "! kill -0 $run 2>/dev/null" 5 || fail "a key did not end the run swayidle started"
pass "a key ends that run"

# swayidle would start it again after the next 2 s: it goes first, then any copy it
# started.
kill "$swayidle"
wait "$swayidle" 2>/dev/null || true
for pid in $(saver); do kill "$pid"; done
