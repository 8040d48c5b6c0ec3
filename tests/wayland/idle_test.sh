#!/usr/bin/env bash
# The idle watcher on a headless sway, which offers KDE's idle protocol: after 2 s
# without input it starts vortex /S, whose rain covers the output; a key (wtype) ends
# the run and the next idle period starts another. A shown window holding an idle
# inhibitor keeps it from starting, and once that window goes, a run starts.
#   usage: idle_test.sh path/to/vortex path/to/virtual_pointer path/to/idle_inhibitor
INHIBITOR_SOURCE=${3:?usage: $0 path/to/vortex path/to/virtual_pointer path/to/idle_inhibitor}
source "$(dirname "$0")/lib.sh"
install -m 755 "$INHIBITOR_SOURCE" "$WL_TMP/bin/idle_inhibitor"

runs_of() { pgrep -P "$1" -x vortex || true; }
# Waits for watcher $1 to start a run other than $2: RUN.
wait_run() {
  wait_for "[ -n \"\$(runs_of $1)\" ] && [ \"\$(runs_of $1)\" != '${2:-}' ]" 15 ||
    fail "no run started after the idle time: $(stderr_of "$1")"
  RUN=$(runs_of "$1")
}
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

# A video player's inhibitor: no run while its window is shown, for three idle times
# after input. The run goes first (a run ended while idle is not started again).
kill "$RUN"
wait_for "! running $RUN" 5 || fail "the run did not end on SIGTERM"
user_command
"${USER_COMMAND[@]}" "$WL_TMP/bin/idle_inhibitor" >"$WL_TMP/inhibitor.log" 2>&1 &
inhibitor=$!
wait_for "grep -qs ready '$WL_TMP/inhibitor.log'" 10 || fail "no inhibitor: $(cat "$WL_TMP/inhibitor.log")"
as_user wtype -s 300 q
sleep 6
[ -z "$(runs_of "$watcher")" ] || fail "a run started while a shown window inhibits idleness"
pass "while a shown window holds an idle inhibitor, no run starts"
# sway 1.7 starts KDE's idle timers again only at the next input.
kill "$inhibitor"
wait "$inhibitor" 2>/dev/null || true
as_user wtype -s 300 q
wait_run "$watcher"
pass "the inhibitor gone, the next idle period starts a run"

kill -HUP "$watcher"
wait_exit "$watcher" 5
running "$RUN" && fail "SIGHUP ended the watcher and left its run"
pass "SIGHUP ends the watcher and the run it started"
