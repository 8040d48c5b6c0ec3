#!/usr/bin/env bash
# What a saver run costs the machine, per screen size (800x600, 1920x1080, 3840x2160):
# CPU seconds per wall second of vortex and of the X server drawing for it, next to
# xscreensaver's xmatrix on the same size in the same run, the peak memory of vortex,
# the pixels it sent a second beside the pixels that changed, and the rain's steps per
# second at Speed 1, 6 and 20. Each program gets a fresh Xvfb, so the server's time
# is its alone.
#   bench/cpu.sh path/to/vortex [seconds] [sizes]   (default 20 s of rain a size,
#                                                    sizes "800x600 1920x1080 3840x2160")
# With --two-monitors it measures one 1024x768 monitor against two, each on a fresh
# Xorg with the dummy driver (run as root; displays :70 and :71):
#   bench/cpu.sh --two-monitors path/to/vortex [seconds]
# Needs Xvfb, xwininfo, xmatrix and for --two-monitors Xorg's dummy driver and xrandr
# (scripts/install-deps.sh --with-bench).
set -euo pipefail

TWO_MONITORS=false
if [ "${1:-}" = "--two-monitors" ]; then
  TWO_MONITORS=true
  shift
fi
VORTEX=${1:?usage: $0 [--two-monitors] path/to/vortex [seconds] [sizes]}
SECONDS_MEASURED=${2:-20}
SIZES=${3:-800x600 1920x1080 3840x2160}
XMATRIX=/usr/libexec/xscreensaver/xmatrix
MULTI_MONITOR_X="$(dirname "$0")/../tests/tools/multi-monitor-x.sh"
$TWO_MONITORS || [ -x "$XMATRIX" ] || { echo "no $XMATRIX: run scripts/install-deps.sh --with-bench" >&2; exit 1; }
TMP=$(mktemp -d)
TICKS=$(getconf CLK_TCK)
trap 'for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$TMP"' EXIT

# utime + stime of a process, in seconds.
cpu_seconds() {
  sed 's/.*) //' "/proc/$1/stat" | awk -v t="$TICKS" '{ printf "%.3f\n", ($12 + $13) / t }'
}
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# start_xvfb WxH
start_xvfb() {
  rm -f "$TMP/display"
  Xvfb -displayfd 9 -screen 0 "${1}x24" -nolisten tcp -noreset 9>"$TMP/display" >/dev/null 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do grep -q . "$TMP/display" 2>/dev/null && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$TMP/display")"
}
# start_xorg DISPLAY WxH[+WxH...]: monitors side by side, as the desktop has them.
start_xorg() {
  SERVER_PID=$(bash "$MULTI_MONITOR_X" "$1" "$2")
  export DISPLAY=$1
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Measures process $1 and the current X server over SECONDS_MEASURED; sets SAVER_CPU,
# SERVER_CPU (CPU seconds per second) and PEAK_MB.
measure() {
  local pid=$1 saver0 server0 start saver1 server1 end
  saver0=$(cpu_seconds "$pid") server0=$(cpu_seconds "$SERVER_PID") start=$(date +%s.%N)
  sleep "$SECONDS_MEASURED"
  saver1=$(cpu_seconds "$pid") server1=$(cpu_seconds "$SERVER_PID") end=$(date +%s.%N)
  read -r SAVER_CPU SERVER_CPU < <(awk -v a="$saver0" -v b="$saver1" -v c="$server0" \
    -v d="$server1" -v s="$start" -v e="$end" 'BEGIN { printf "%.4f %.4f\n", (b-a)/(e-s), (d-c)/(e-s) }')
  PEAK_MB=$(awk -v k="$(peak_kb "$pid")" 'BEGIN { printf "%.1f", k / 1024 }')
}

# start_vortex SPEED NAME: vortex /S with this Speed (fresh settings), its stats lines
# in $TMP/stats-NAME; returns once the rain runs.
start_vortex() {
  export XDG_CONFIG_HOME="$TMP/config-$2" XDG_RUNTIME_DIR="$TMP/run-$2"
  mkdir -p "$XDG_CONFIG_HOME/vortex" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '%s,1000,1000,1.24,5\r\n' "$1" >"$XDG_CONFIG_HOME/vortex/VortexS.txt"
  VORTEX_STATS=1 "$VORTEX" /S 2>"$TMP/stats-$2" &
  VORTEX_PID=$!
  for _ in $(seq 150); do
    # The saver window: the one top-level window without a title.
    xwininfo -root -children | grep -E '^ +0x[0-9a-f]+ \(has no name\)' >/dev/null && break
    sleep 0.1
  done
}

# stat NAME FIELD: mean of a once-a-second figure ("vortex: 18.0 steps/s 97.0
# presents/s ... 812345 sent-px/s ..."; each value stands before its name), the first
# (partial) second left out; "-" when the saver does not print it.
stat() {
  awk -v field="$2" '{ for (i = 2; i <= NF; i++) if ($i == field && $(i-1) + 0 > 0) {
                         if (seen++) { sum += $(i-1); n++ } } }
       END { if (n) printf "%.1f\n", sum / n; else print "-" }' "$TMP/stats-$1"
}

if $TWO_MONITORS; then
  display=70
  for layout in 1024x768 1024x768+1024x768; do
    echo "measuring vortex /S on Xorg with monitors $layout for ${SECONDS_MEASURED} s ..." >&2
    start_xorg ":$display" "$layout"
    start_vortex 6 "$layout"
    measure "$VORTEX_PID"
    stop "$VORTEX_PID"
    stop "$SERVER_PID"
    echo "$layout $SAVER_CPU $SERVER_CPU $PEAK_MB $(stat "$layout" steps/s)" >>"$TMP/results"
    display=$((display + 1))
  done
  printf '\n%d s of rain after the loader on Xorg (dummy driver); CPU in %% of a core\n\n' \
    "$SECONDS_MEASURED"
  awk 'BEGIN { printf "%-20s %7s %6s %7s | %7s | %6s\n", "monitors", "vortex", "Xorg",
                 "total", "peak MB", "steps" }
       { printf "%-20s %7.2f %6.2f %7.2f | %7s | %6s\n", $1, 100 * $2, 100 * $3,
                 100 * ($2 + $3), $4, $5 }' "$TMP/results"
  exit 0
fi

: >"$TMP/results"
for size in $SIZES; do
  echo "measuring vortex /S (default settings) on $size for ${SECONDS_MEASURED} s ..." >&2
  start_xvfb "$size"
  start_vortex 6 "$size"
  measure "$VORTEX_PID"
  read -r vortex_cpu vortex_server vortex_peak <<<"$SAVER_CPU $SERVER_CPU $PEAK_MB"
  stop "$VORTEX_PID"
  stop "$SERVER_PID"

  echo "measuring xmatrix -root on $size for ${SECONDS_MEASURED} s ..." >&2
  start_xvfb "$size"
  "$XMATRIX" -root -no-trace -mode matrix >/dev/null 2>&1 &
  XMATRIX_PID=$!
  sleep 1
  measure "$XMATRIX_PID"
  read -r xmatrix_cpu xmatrix_server <<<"$SAVER_CPU $SERVER_CPU"
  stop "$XMATRIX_PID"
  stop "$SERVER_PID"
  echo "$size $vortex_cpu $vortex_server $vortex_peak $xmatrix_cpu $xmatrix_server" \
    "$(stat "$size" steps/s) $(stat "$size" presents/s) $(stat "$size" puts/s)" \
    "$(stat "$size" sent-px/s) $(stat "$size" changed-px/s)" >>"$TMP/results"
done

for speed in 1 6 20; do
  echo "measuring steps per second at Speed $speed ..." >&2
  start_xvfb 1024x768
  start_vortex "$speed" "speed$speed"
  sleep 6
  stop "$VORTEX_PID"
  stop "$SERVER_PID"
done

printf '\n%d s of rain after the loader on Xvfb, default settings; CPU in %% of a core\n\n' \
  "$SECONDS_MEASURED"
awk '
  function goal(size, what) {
    if (what == "cpu") return size == "1920x1080" ? "<= 1.0" : size == "3840x2160" ? "<= 1.5" : ""
    return size == "1920x1080" ? "<= 20" : size == "3840x2160" ? "<= 40" : ""
  }
  BEGIN {
    printf "%-10s %7s %6s %7s %6s | %7s %6s %7s | %6s | %7s %6s | %6s %6s %11s %11s\n",
      "screen", "vortex", "Xvfb", "total", "goal", "xmatrix", "Xvfb", "total", "ratio",
      "peak MB", "goal", "steps", "puts", "sent px/s", "changed/s"
  }
  {
    vt = 100 * ($2 + $3); xt = 100 * ($5 + $6)
    printf "%-10s %7.2f %6.2f %7.2f %6s | %7.2f %6.2f %7.2f | %6.3f | %7s %6s | %6s %6s %11s %11s\n",
      $1, 100 * $2, 100 * $3, vt, goal($1, "cpu"), 100 * $5, 100 * $6, xt,
      (xt > 0 ? vt / xt : 0), $4, goal($1, "mem"), $7, $9, $10, $11
  }' "$TMP/results"
printf '\nsteps/s at Speed 1, 6, 20 (Xvfb 1024x768): %s, %s, %s\n' \
  "$(stat speed1 steps/s)" "$(stat speed6 steps/s)" "$(stat speed20 steps/s)"
