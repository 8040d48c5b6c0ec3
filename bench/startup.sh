#!/usr/bin/env bash
# What starting vortex costs: the shared objects a run maps (from /proc/PID/maps,
# once the rain runs) and the start-up time, as the median of N runs of `vortex /P`
# (loading and linking only: preview mode does nothing) and of N starts of `vortex /S`
# until its first window is on the screen.
#   bench/startup.sh path/to/vortex [runs]     (default 20 runs)
# Only vortex's own windows count (a session-bus helper that SDL starts when there is
# no session bus leaves a window of its own), and every wait gives up after
# $WAIT_SECONDS (default 20) with an error.
# Needs Xvfb and xdotool.
set -euo pipefail

VORTEX=${1:?usage: $0 path/to/vortex [runs]}
RUNS=${2:-20}
WAIT_SECONDS=${WAIT_SECONDS:-20}
TMP=$(mktemp -d)
trap 'for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$TMP"' EXIT
export XDG_CONFIG_HOME="$TMP/config" XDG_RUNTIME_DIR="$TMP/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$TMP/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do grep -q . "$TMP/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$TMP/display")"

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Whether process $1 has a window on the screen.
has_window() { [ -n "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null)" ]; }
# wait_for_window PID: false after WAIT_SECONDS without one.
wait_for_window() {
  local deadline=$(($(now_ms) + WAIT_SECONDS * 1000))
  until has_window "$1"; do
    [ "$(now_ms)" -lt "$deadline" ] || { echo "startup.sh: no window of vortex after ${WAIT_SECONDS} s" >&2; return 1; }
    sleep 0.005
  done
}

for _ in $(seq "$RUNS"); do
  start=$(now_ms)
  "$VORTEX" /P
  echo $(($(now_ms) - start))
done | median >"$TMP/preview"

for _ in $(seq "$RUNS"); do
  start=$(now_ms)
  "$VORTEX" /S 2>/dev/null &
  pid=$!
  found=true
  wait_for_window "$pid" || found=false
  echo $(($(now_ms) - start))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  $found || exit 1
done | median >"$TMP/window"

"$VORTEX" /S 2>/dev/null &
pid=$!
sleep 4
objects=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u | wc -l)
kill "$pid"
wait "$pid" 2>/dev/null || true

printf 'shared objects mapped by a run: %d\n' "$objects"
printf 'vortex /P, median of %d: %s ms\n' "$RUNS" "$(cat "$TMP/preview")"
printf 'vortex /S to its first window, median of %d: %s ms\n' "$RUNS" "$(cat "$TMP/window")"
