#!/usr/bin/env bash
# GNOME's idleness as the GNOME idle source sees it, driven alone by a probe under a
# headless mutter (mutter_lib.sh): the IdleMonitor's watch fires after the idle time,
# a key or a pointer move ends the idleness; gnome-session's inhibitor and the screen
# shield show, and mutter itself holds its watches back while the session is inhibited;
# logind's lock hint is read; the session's bus closing ends the source. GNOME's blanking
# delay is read through GNOME's gsettings tool.
#   gnome_idle_test.sh path/to/vortex path/to/virtual_pointer path/to/gnome_idle_probe
source "$(dirname "$0")/mutter_lib.sh"
install -m 755 "${3:?usage: $0 vortex virtual_pointer gnome_idle_probe}" "$WL_TMP/bin/probe"

# GNOME's blanking delay, from GNOME's gsettings tool: the schema's default, a value of
# the user's, none; no GNOME schemas, no gsettings, and a gsettings that never answers.
mkdir -m 755 "$WL_TMP/no-schemas" "$WL_TMP/no-tools" "$WL_TMP/hung-tools"
printf '#!/bin/sh\nexec sleep 60\n' >"$WL_TMP/hung-tools/gsettings"
chmod 755 "$WL_TMP/hung-tools/gsettings"
while read -r value expected environment; do
  [ "$value" = default ] ||
    as_user GSETTINGS_BACKEND=keyfile gsettings set org.gnome.desktop.session idle-delay "$value"
  environment=${environment//WL_TMP/$WL_TMP}
  delay=$(as_user GSETTINGS_BACKEND=keyfile $environment "$WL_TMP/bin/probe" --blank-delay)
  [ "$delay" = "$expected" ] || fail "idle-delay $value ($environment) read as $delay, $expected expected"
done <<'CASES'
default 300
90 90
0 never
90 never XDG_DATA_DIRS=WL_TMP/no-schemas
90 never PATH=WL_TMP/no-tools
90 never PATH=WL_TMP/hung-tools:/usr/bin:/bin
CASES
pass "GNOME's blanking delay read by gsettings: its default, the user's, none; no GNOME, no gsettings, a hung one"

start_gnome_session
# The probe prints one line per change; line N of its output, waited for.
user_command
"${USER_COMMAND[@]}" "$WL_TMP/bin/probe" 1500 >"$WL_TMP/probe.log" 2>&1 &
PROBE_PID=$!
expect_line() {
  wait_for "[ \$(wc -l <'$WL_TMP/probe.log') -ge $1 ]" "$3" &&
    [ "$(sed -n "$1p" "$WL_TMP/probe.log")" = "$2" ] ||
    fail "line $1 of the probe is not '$2': $(cat "$WL_TMP/probe.log")"
}
expect_line 1 armed 10
expect_line 2 "idle inhibited=0 locked=0" 10
pass "the IdleMonitor's watch fires after 1.5 s without input"
give key
expect_line 3 active 5
state_is() {
  [ "$(as_user "$WL_TMP/bin/probe" --state)" = "$1" ] || fail "the state is not $1: $(as_user "$WL_TMP/bin/probe" --state)"
}
inhibit
state_is "inhibited=1 locked=0 logind=0"
sleep 3
[ "$(wc -l <"$WL_TMP/probe.log")" -eq 3 ] || fail "idle while inhibited: $(cat "$WL_TMP/probe.log")"
uninhibit
state_is "inhibited=0 locked=0 logind=0"
expect_line 4 "idle inhibited=0 locked=0" 5
pass "a key ends the idleness; gnome-session's inhibitor shows, and mutter holds the watch back until it goes"
shield true
state_is "inhibited=0 locked=1 logind=0"
give move
expect_line 5 active 5
shield false
pass "a pointer move ends the idleness too; the screen shield shows"

# No line while input comes more often than the idle time.
for _ in 1 2 3; do
  sleep 0.7
  give move
done
[ "$(wc -l <"$WL_TMP/probe.log")" -eq 5 ] || fail "idle while busy: $(cat "$WL_TMP/probe.log")"
pass "no idleness while input comes more often than the idle time"

# logind's lock hint, from a stand-in on a system bus of the test's own.
install -m 755 "$IDLE_TESTS/logind_stand_in.py" "$WL_TMP/bin/"
start_logind_stand_in session_cleanup
logind_state_is() {
  [ "$(as_user "$SYSTEM_BUS" "$WL_TMP/bin/probe" --state)" = "$1" ] ||
    fail "with logind, the state is not $1: $(as_user "$SYSTEM_BUS" "$WL_TMP/bin/probe" --state)"
}
for hint in true false; do
  set_locked_hint "$hint"
  logind_state_is "inhibited=0 locked=0 logind=$([ $hint = true ] && echo 1 || echo 0)"
done
pass "logind's LockedHint is read"

# The session's end: mutter goes, and its bus closes (mutter alone leaving the bus may
# be a restart, which the source waits out).
kill "$MUTTER_PID"
wait "$MUTTER_PID" 2>/dev/null || true
kill "$BUS_PID"
# (An idle line may come first: the lock hint's checks take about the idle time.)
wait_for "[ \"\$(tail -n1 '$WL_TMP/probe.log')\" = gone ]" 10 || fail "the probe did not see the session go: $(cat "$WL_TMP/probe.log")"
wait_exit "$PROBE_PID" 5
pass "the session's end (mutter gone, its bus closed) ends the source"
