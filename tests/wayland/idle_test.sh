#!/usr/bin/env bash
# The idle watcher on a headless sway, which offers KDE's idle protocol: after 2 s
# without input it starts vortex /S, whose rain covers the output; a key (wtype) ends
# the run and the next idle period starts another. A shown window holding an idle
# inhibitor keeps it from starting, and once that window goes, a run starts; so does
# logind's lock hint, which also ends a run it comes over. SIGHUP ends the watcher and its run, and so does sway going away.
#   usage: idle_test.sh path/to/vortex path/to/virtual_pointer path/to/idle_inhibitor
INHIBITOR_SOURCE=${3:?usage: $0 path/to/vortex path/to/virtual_pointer path/to/idle_inhibitor}
source "$(dirname "$0")/lib.sh"
install -m 755 "$INHIBITOR_SOURCE" "$WL_TMP/bin/idle_inhibitor"

end_run() {
  as_user wtype -s 300 q
  wait_for "! running $1" 5 || fail "a key did not end the run the watcher started"
}

start_sway 1024x768
start_vortex --on-idle 0.03
watcher=$VORTEX_PID
wait_run "$watcher"
grep -q "org_kde_kwin_idle" "${STDERR_OF[$watcher]}" || fail "not KDE's idle protocol: $(stderr_of "$watcher")"
wait_for "rain_moves_on 1" 20 || fail "no rain from the run the watcher started"
pass "idle for 2 s, the watcher (org_kde_kwin_idle) starts vortex /S and the rain covers the output"

end_run "$RUN"
pass "a key ends that run"
wait_run "$watcher"
pass "the next idle period starts another run"

inhibitor_holds_off "$watcher" "as_user wtype -s 300 q" \
  "! as_user swaymsg -t get_tree | grep -q '\"idle inhibitor\"'"

kill -HUP "$watcher"
wait_exit "$watcher" 5
running "$RUN" && fail "SIGHUP ended the watcher and left its run"
pass "SIGHUP ends the watcher and the run it started"

# logind says the session is locked (a stand-in on a system bus of the test's own):
# no run; unlocked, the next idle period starts one.
install -m 755 "$(dirname "$0")/../idle/logind_stand_in.py" "$WL_TMP/bin/"
start_logind_stand_in wl_cleanup
set_locked_hint true
"${USER_COMMAND[@]}" "$SYSTEM_BUS" "$WL_TMP/bin/vortex" --on-idle 0.03 2>"$WL_TMP/locked.err" &
watcher=$!
STDERR_OF[$watcher]=$WL_TMP/locked.err
sleep 6
[ -z "$(runs_of "$watcher")" ] || fail "a run started while logind says the session is locked"
pass "while logind says the session is locked (LockedHint), no run starts"
set_locked_hint false
as_user wtype -s 300 q
wait_run "$watcher"
pass "unlocked, the next idle period starts a run"
set_locked_hint true
wait_for "! running $RUN" 10 || fail "logind says the session is locked, and the run goes on"
pass "a run that logind's lock comes over ends"
set_locked_hint false
as_user wtype -s 300 q
wait_run "$watcher"

# The compositor gone: the watcher ends, quietly, and its run with it.
kill "$SWAY_PID"
wait_exit "$watcher" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the watcher ended with $EXIT_STATUS when sway went: $(stderr_of "$watcher")"
wait_for "! running $RUN" 5 || fail "sway went, and the run outlived its watcher"
pass "sway gone, the watcher ends and leaves no run: $(stderr_of "$watcher" | tail -1)"
