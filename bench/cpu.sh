#!/usr/bin/env bash
# What a saver run costs the machine: CPU seconds per wall second of vortex and of the
# X server drawing for it, next to xscreensaver's xmatrix measured the same way, the
# peak memory of vortex, and the rain's steps per second at Speed 1, 6 and 20.
# Each saver gets a fresh Xvfb of 1024 x 768, so the server's time is its alone.
#   bench/cpu.sh path/to/vortex [seconds]      (default 20 s of rain)
# Needs Xvfb, xwininfo and xmatrix (scripts/install-deps.sh --with-bench).
set -euo pipefail

VORTEX=${1:?usage: $0 path/to/vortex [seconds]}
SECONDS_MEASURED=${2:-20}
XMATRIX=/usr/libexec/xscreensaver/xmatrix
[ -x "$XMATRIX" ] || { echo "no $XMATRIX: run scripts/install-deps.sh --with-bench" >&2; exit 1; }
TMP=$(mktemp -d)
TICKS=$(getconf CLK_TCK)
trap 'for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$TMP"' EXIT

# utime + stime of a process, in seconds.
cpu_seconds() {
  sed 's/.*) //' "/proc/$1/stat" | awk -v t="$TICKS" '{ printf "%.3f\n", ($12 + $13) / t }'
}
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

start_xvfb() {
  rm -f "$TMP/display"
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$TMP/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do grep -q . "$TMP/display" 2>/dev/null && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$TMP/display")"
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Measures process $1 and the current Xvfb over SECONDS_MEASURED; sets SAVER_CPU,
# SERVER_CPU (CPU seconds per second) and PEAK_MB.
measure() {
  local pid=$1 saver0 server0 start saver1 server1 end
  saver0=$(cpu_seconds "$pid") server0=$(cpu_seconds "$XVFB_PID") start=$(date +%s.%N)
  sleep "$SECONDS_MEASURED"
  saver1=$(cpu_seconds "$pid") server1=$(cpu_seconds "$XVFB_PID") end=$(date +%s.%N)
  read -r SAVER_CPU SERVER_CPU < <(awk -v a="$saver0" -v b="$saver1" -v c="$server0" \
    -v d="$server1" -v s="$start" -v e="$end" 'BEGIN { printf "%.4f %.4f\n", (b-a)/(e-s), (d-c)/(e-s) }')
  PEAK_MB=$(awk -v k="$(peak_kb "$pid")" 'BEGIN { printf "%.1f", k / 1024 }')
}

# Starts vortex /S with this Speed (fresh settings); returns once the rain runs.
start_vortex() {
  export XDG_CONFIG_HOME="$TMP/config-$1" XDG_RUNTIME_DIR="$TMP/run-$1"
  mkdir -p "$XDG_CONFIG_HOME/vortex" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '%s,1000,1000,1.24,5\r\n' "$1" >"$XDG_CONFIG_HOME/vortex/VortexS.txt"
  VORTEX_STATS=1 "$VORTEX" /S 2>"$TMP/stats-$1" &
  VORTEX_PID=$!
  for _ in $(seq 150); do
    # The saver window: the one top-level window without a title.
    xwininfo -root -children | grep -E '^ +0x[0-9a-f]+ \(has no name\)' >/dev/null && break
    sleep 0.1
  done
}

# Mean of the once-a-second step rates of the rain, the first (partial) second left out.
steps_per_second() {
  awk '/steps\/s/ && $2 > 0 { if (seen++) { sum += $2; n++ } }
       END { if (n) printf "%.1f\n", sum / n; else print "-" }' "$TMP/stats-$1"
}

echo "measuring vortex /S (default settings) for ${SECONDS_MEASURED} s ..." >&2
start_xvfb
start_vortex 6
measure "$VORTEX_PID"
read -r vortex_cpu vortex_server vortex_peak <<<"$SAVER_CPU $SERVER_CPU $PEAK_MB"
stop "$VORTEX_PID"
stop "$XVFB_PID"
steps6=$(steps_per_second 6)

echo "measuring xmatrix -root for ${SECONDS_MEASURED} s ..." >&2
start_xvfb
"$XMATRIX" -root -no-trace -mode matrix >/dev/null 2>&1 &
XMATRIX_PID=$!
sleep 1
measure "$XMATRIX_PID"
read -r xmatrix_cpu xmatrix_server xmatrix_peak <<<"$SAVER_CPU $SERVER_CPU $PEAK_MB"
stop "$XMATRIX_PID"
stop "$XVFB_PID"

for speed in 1 20; do
  echo "measuring steps per second at Speed $speed ..." >&2
  start_xvfb
  start_vortex "$speed"
  sleep 6
  stop "$VORTEX_PID"
  stop "$XVFB_PID"
done

awk -v vc="$vortex_cpu" -v vs="$vortex_server" -v xc="$xmatrix_cpu" -v xs="$xmatrix_server" \
    -v vp="$vortex_peak" -v xp="$xmatrix_peak" -v s1="$(steps_per_second 1)" -v s6="$steps6" \
    -v s20="$(steps_per_second 20)" -v secs="$SECONDS_MEASURED" 'BEGIN {
  printf "\nXvfb 1024x768, %d s after the loader; CPU in seconds per wall second\n\n", secs
  printf "%-28s %10s %10s\n", "", "vortex", "xmatrix"
  printf "%-28s %10.4f %10.4f\n", "saver process CPU", vc, xc
  printf "%-28s %10.4f %10.4f\n", "Xvfb CPU", vs, xs
  printf "%-28s %10.4f %10.4f\n", "together", vc + vs, xc + xs
  printf "%-28s %10s %10s\n", "peak memory (VmHWM, MB)", vp, xp
  printf "%-28s %10s\n", "steps/s at Speed 1", s1
  printf "%-28s %10s\n", "steps/s at Speed 6", s6
  printf "%-28s %10s\n", "steps/s at Speed 20", s20
  ratio = (xc + xs) > 0 ? (vc + vs) / (xc + xs) : 0
  printf "\nvortex / xmatrix: %.2f (goal <= 0.20); vortex together: %.1f%% of a core (goal < 2%%)\n",
         ratio, 100 * (vc + vs)
}'
