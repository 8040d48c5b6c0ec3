#!/usr/bin/env bash
# Copies of the saver started together or during another's loader: the lock decides,
# so exactly one runs, though the first has no saver window yet for the search.
E2E_SIZE=${E2E_SIZE:-800x600}
source "$(dirname "$0")/lib.sh"

start_vortex /S
first=$VORTEX_PID
start_vortex /S
second=$VORTEX_PID
wait_for "! running $first || ! running $second" 5 || fail "two copies started together both run"
if running "$first"; then runner=$first ended=$second; else runner=$second ended=$first; fi
wait_exit "$ended" 1
[ "$EXIT_STATUS" -eq 0 ] || fail "the copy that gave way ended with status $EXIT_STATUS"
pass "of two copies started together one runs, the other ends with status 0"

wait_for loader_window_shown 10 || fail "no loader window"
saver_window_shown && fail "the saver window is up already"
start_vortex /S
wait_exit "$VORTEX_PID" 3
[ "$EXIT_STATUS" -eq 0 ] || fail "a copy started during the loader ended with status $EXIT_STATUS"
running "$runner" || fail "the copy started during the loader ended the first"
pass "a copy started during the loader ends at once"
