#!/usr/bin/env bash
# A build without the optional parts (configured with VORTEX_WAYLAND, VORTEX_SYSTEMD
# and VORTEX_DIALOG off): its configure summary names what it leaves out, vortex links
# neither libwayland-client nor libsystemd, runs on X11 (also with WAYLAND_DISPLAY set
# beside DISPLAY, as under Xwayland) and its idle watcher on the X server's counter;
# where it would need what it lacks, it says so in one line and ends with status 1.
#   reduced_build_test.sh path/to/build-folder
set -euo pipefail
build=$(realpath "${1:?usage: $0 path/to/build-folder}")
VORTEX=$build/vortex
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/../tools/idle_checks.sh"

# Configuring again prints the same summary, from the folder's own cache.
summary=$(cmake -S "$(dirname "$0")/../.." -B "$build" | sed -n '/builds:$/,/^-- Configuring/p')
for line in "no settings dialog" "no Wayland backend, no Wayland idle sources (X11 only): VORTEX_WAYLAND=OFF" \
  "no GNOME idle source, no KDE inhibitions, no logind lock check: VORTEX_SYSTEMD=OFF"; do
  grep -qF "$line" <<<"$summary" || fail "the configure summary does not say \"$line\": $summary"
done
grep -qE "Wayland backend \(wayland-client|libsystemd [0-9]|settings dialog \(FLTK" <<<"$summary" &&
  fail "the configure summary lists a part it leaves out: $summary"
pass "the configure summary names the parts left out"

needed=$(readelf -d "$VORTEX" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -E "libwayland|libsystemd" <<<"$needed" && fail "vortex links what the build leaves out"
pass "vortex links neither libwayland-client nor libsystemd: $(tr '\n' ' ' <<<"$needed")"

# A run on X11, with and without a Wayland display named beside it (Xwayland's case).
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
  "$XDG_RUNTIME_DIR/wayland-9"
for wayland in "" wayland-9; do
  WAYLAND_DISPLAY=$wayland start_vortex /S
  run=$VORTEX_PID
  wait_for saver_window_shown 15 || fail "no run on X11 (WAYLAND_DISPLAY=$wayland): $(stderr_of "$run")"
  wait_for "xdotool key shift; ! running $run" 10 || fail "a key did not end the run"
  wait_exit "$run" 3
  [ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
  pass "vortex /S runs on X11 and a key ends it (WAYLAND_DISPLAY=\"$wayland\")"
done

# Where only Wayland would do: one line, status 1.
refused() {
  local status=0
  env "$@" "$VORTEX" /S 2>"$E2E_TMP/refused.err" || status=$?
  [ "$status" -eq 1 ] || fail "$* vortex /S ended with status $status: $(cat "$E2E_TMP/refused.err")"
  [ "$(wc -l <"$E2E_TMP/refused.err")" -eq 1 ] &&
    grep -qx "vortex: this vortex was built without Wayland: it runs on an X display only (Xwayland's on a Wayland session)" \
      "$E2E_TMP/refused.err" || fail "$* vortex /S said: $(cat "$E2E_TMP/refused.err")"
}
refused -u DISPLAY WAYLAND_DISPLAY=wayland-9
refused VORTEX_BACKEND=wayland
pass "a Wayland session without X display, and VORTEX_BACKEND=wayland, get: $(cat "$E2E_TMP/refused.err")"

# The idle watcher: the X server's counter works; with no display at all it names what
# this build lacks.
cd "$E2E_TMP"
start_vortex --on-idle 0.03
watcher=$VORTEX_PID
wait_run "$watcher"
grep -q "a run starts after .* without input" "${E2E_STDERR[$watcher]}" ||
  fail "the watcher did not say what it watches: $(stderr_of "$watcher")"
kill -TERM "$watcher"
wait_exit "$watcher" 5
pass "the watcher starts runs on X11: $(head -n1 "${E2E_STDERR[$watcher]}")"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP=GNOME \
  "$VORTEX" --on-idle 1 2>"$E2E_TMP/no-source.err" || status=$?
[ "$status" -eq 1 ] || fail "the watcher without a source ended with status $status"
grep -qx "vortex: this session offers no way to learn of idleness: no X display with an IDLETIME counter; this build has no Wayland support (built without libwayland-client) and no GNOME support (built without libsystemd)" \
  "$E2E_TMP/no-source.err" || fail "the watcher without a source said: $(cat "$E2E_TMP/no-source.err")"
pass "with no source the watcher names what this build lacks"

# The settings dialog: its module is missing (unless a package or install put one
# where vortex also looks).
installed=$(ls /usr/lib/*/vortex/vortex-dialog.so /usr/local/lib/*/vortex/vortex-dialog.so \
  2>/dev/null || true)
if [ -z "$installed" ]; then
  status=0
  "$VORTEX" /C 2>"$E2E_TMP/dialog.err" || status=$?
  [ "$status" -eq 1 ] || fail "vortex /C ended with status $status"
  grep -qx "vortex: the settings dialog cannot be opened: .*vortex-dialog.so is missing" \
    "$E2E_TMP/dialog.err" || fail "vortex /C said: $(cat "$E2E_TMP/dialog.err")"
  pass "vortex /C says: $(cat "$E2E_TMP/dialog.err")"
else
  echo "skipped: vortex /C, as $installed is installed"
fi
