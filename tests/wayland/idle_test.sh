#!/usr/bin/env bash
# The idle watcher on a headless sway, which offers KDE's idle protocol: after 2 s
# without input it starts vortex /S, whose rain covers the output; a key (wtype) ends
# the run and the next idle period starts another. A shown window holding an idle
# inhibitor keeps it from starting, and once that window goes, a run starts.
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

inhibitor_holds_off "$watcher" "as_user wtype -s 300 q"

kill -HUP "$watcher"
wait_exit "$watcher" 5
running "$RUN" && fail "SIGHUP ended the watcher and left its run"
pass "SIGHUP ends the watcher and the run it started"
