#!/usr/bin/env bash
# ~/.xscreensaver as the real xscreensaver daemon reads it: for each small file of an
# awkward kind (several entries on a line, two lists, a backslash before a space, a
# list that ends on a continued line, CR LF, no list at all ...), selecting entry N
# in the running daemon runs exactly entry N of the list vortex reads; the same after
# --xscreensaver-add (whose entry the daemon runs last) and after
# --xscreensaver-remove, which gives back the file's bytes; a removed vortex that was
# the selected program passes the choice to the entry in its place. The programs are
# stand-ins that write down how they were started. The daemon runs with a HOME that is
# not the one of the password database: vortex edits the file the daemon reads.
#   xscreensaver_file_test.sh path/to/vortex path/to/xscreensaver_entries
source "$(dirname "$0")/hosted_lib.sh"
ENTRIES=${2:?usage: $0 path/to/vortex path/to/xscreensaver_entries}

make_host_home
[ "$(getent passwd "$HOST_USER" | cut -d: -f6)" != "$HOST_HOME" ] ||
  fail "the test needs a HOME other than the password database's"
mkdir "$HOST_HOME/bin"
cp "$VORTEX" "$HOST_HOME/bin/vortex-real"
RAN=$HOST_HOME/ran
# Stand-ins for the programs: each writes its name and arguments, then waits.
for name in vortex hacka hackb hackc hackd; do
  printf '#!/bin/sh\necho "${0##*/}${*:+ $*}" >>%s\nexec sleep 600\n' "$RAN" >"$HOST_HOME/bin/$name"
  chmod 755 "$HOST_HOME/bin/$name"
done
touch "$RAN"
chown -R "$HOST_USER:" "$HOST_HOME"
FILE=$HOST_HOME/.xscreensaver

LOG=$HOST_HOME/xscreensaver.log
# No fading in and out between the selections (the files leave "fade" alone).
echo 'XScreenSaver.fade: False' | xrdb -merge
as_user xscreensaver -no-splash -verbose -log "$LOG" >"$E2E_TMP/daemon.out" 2>&1 &
DAEMON_PID=$!
wait_for "as_user xscreensaver-command -time >/dev/null 2>&1" 20 ||
  fail "the daemon did not start: $(cat "$E2E_TMP/daemon.out")"

# Fails unless selecting each entry vortex reads in $FILE runs exactly that entry.
daemon_runs_what_vortex_reads() {
  local what=$1 n=0 command ran
  "$ENTRIES" "$FILE" >"$E2E_TMP/entries"
  while IFS= read -r command; do
    n=$((n + 1))
    : >"$RAN"
    # xscreensaver's -select counts from 1; the daemon notices a new file by its time.
    as_user xscreensaver-command -select "$n" >/dev/null
    wait_for "[ -s '$RAN' ]" 10 || fail "$what: entry $n ran nothing; log: $(tail -n 3 "$LOG")"
    ran=$(head -n1 "$RAN")
    # A command with a folder runs the same stand-in.
    [ "$ran" = "${command##*/}" ] || [ "$ran" = "$(sed 's|^[^ ]*/||' <<<"$command")" ] ||
      { cat "$RAN"; grep -v "^ *$" "$LOG" | tail -n 30; fail "$what: entry $n: the daemon ran \"$ran\", vortex reads \"$command\""; }
  done <"$E2E_TMP/entries"
  [ "$n" -gt 0 ] || fail "$what: vortex reads no entry"
  # A select while the display part still fades out starts it again in an emergency
  # mode that runs the file's selected entry instead: wait until it has gone.
  local ended
  ended=$(grep -c 'xscreensaver-gfx: .*exiting' "$LOG" || true)
  as_user xscreensaver-command -deactivate >/dev/null
  wait_for "[ \$(grep -c 'xscreensaver-gfx: .*exiting' '$LOG') -gt $ended ]" 20 ||
    fail "$what: the daemon did not unblank"
  pass "$what: the daemon runs the $n entries vortex reads"
}

# Writes a fixture (printf's format and arguments) as the file, a second later than
# the last, so that the daemon sees a new time.
put_file() {
  sleep 1.1
  # shellcheck disable=SC2059
  printf "$@" >"$FILE"
  chown "$HOST_USER:" "$FILE"
}

check_fixture() {
  local what=$1
  put_file "$2"
  cp "$FILE" "$E2E_TMP/before"
  daemon_runs_what_vortex_reads "$what"
  sleep 1.1
  said=$(as_user "$HOST_HOME/bin/vortex-real" --xscreensaver-add)
  [ "$("$ENTRIES" "$FILE" | grep -c '^vortex --root$')" -eq 1 ] || fail "$what: add said: $said"
  daemon_runs_what_vortex_reads "$what, vortex added"
  sleep 1.1
  said=$(as_user "$HOST_HOME/bin/vortex-real" --xscreensaver-remove)
  cmp -s "$FILE" "$E2E_TMP/before" || fail "$what: remove did not give back the bytes: $said"
  pass "$what: add then remove gives back the same bytes"
}

check_fixture "written by xscreensaver-settings" \
  'mode:\t\tone\nselected:\t1\n\nprograms:\t\t\t\t\t\t\t\t      \\\n\t\t\t\thacka --root\t\t\t\t    \\n\\\n  "B (solid)" \thackb --root -solid\t\t    \\n\\\n-\t\t\t\thackc --root\t\t\t    \\n\\\n\n\npointerHysteresis:\t10\n'
check_fixture "several entries on one line" \
  'programs: hacka -root \\n hackb -root \\n hackc -root \\n\\\n\nlock: False\n'
check_fixture "two lists: the last one counts" \
  'programs: hacka\nlock: False\nprograms: \\\n  hackb --root \\n\\\n  hackc \\n\\\n\nlock: False\n'
check_fixture "a backslash before a space goes on no further" \
  'programs: hacka --root \\n hackd \\n\\ \n  hackb --root \\n\nlock: False\n'
check_fixture "a list that ends on a continued line" 'programs: hacka --root \\n hackb \\n\\'
check_fixture "a last entry without \\n before a blank line" \
  'programs: \\\n  hacka --root \\n\\\n  hackb --root\n\nlock: False\n'
check_fixture "CR LF" 'mode:\trandom\r\nprograms:\thacka --root \\n hackb --root\r\nlock:\tFalse\r\n'
check_fixture "CR LF over lines: the first line counts" \
  'programs:\thacka \\n\\\r\n  hackb --root \\n\r\nlock: False\r\n'
check_fixture "tabs, no line feed at the end" 'lock:\tFalse\nprograms:\t\thacka --root\t\\n\thackb'

# A user's own vortex stays, and the daemon still runs it.
put_file 'programs: hacka \\n\\\n  vortex --root \\n\\\n  "Fast" vortex -root --speed 1 \\n\\\n  %s/bin/vortex -root \\n\n' \
  "$HOST_HOME"
daemon_runs_what_vortex_reads "vortex's entry and the user's own"
sleep 1.1
said=$(as_user "$HOST_HOME/bin/vortex-real" --xscreensaver-remove)
[[ "$said" == *"Your own entry \"\"Fast\" vortex -root --speed 1\", \"$HOST_HOME/bin/vortex -root\" stays."* ]] ||
  fail "remove said: $said"
[ "$("$ENTRIES" "$FILE" | grep -c vortex)" -eq 2 ] || fail "the user's own entries went"
daemon_runs_what_vortex_reads "the user's own entries after the remove"

# Vortex was the one program chosen: remove says so and chooses the program now in its
# place, which the daemon then runs, not one the list does not show.
put_file 'mode: one\nselected: 1\nprograms: hacka \\n vortex --root \\n hackb\n'
sleep 1.1
said=$(as_user "$HOST_HOME/bin/vortex-real" --xscreensaver-remove)
[[ "$said" == *'Vortex was the selected program: "hackb" is selected now.' ]] ||
  fail "remove said: $said"
: >"$RAN"
as_user xscreensaver-command -activate >/dev/null
wait_for "[ -s '$RAN' ]" 10 || fail "the daemon ran nothing; log: $(tail -n 3 "$LOG")"
[ "$(head -n1 "$RAN")" = hackb ] || fail "the daemon ran: $(cat "$RAN")"
pass "the selected vortex removed: hackb is selected, and the daemon runs it"

if grep -i "crash" "$LOG"; then fail "the daemon logged a crash"; fi
kill "$DAEMON_PID"
wait "$DAEMON_PID" 2>/dev/null || true
