#!/usr/bin/env bash
# What a saver run costs the machine, measured against the least any 60-frames-a-second
# animation costs on the same server in the same run (bench/floor_client.c: wakes each
# 1/60 s, puts one 64x64 MIT-SHM image, flushes, takes its events) and against
# xscreensaver's xmatrix. For each screen size and round, every case runs in turn on a
# fresh Xvfb of its own (so the server's time is its alone):
#   floor    the floor client
#   run      vortex /S, default settings, measured once the rain runs
#   hosted   vortex -root, as xscreensaver starts it
#   before   vortex /S of another build, BEFORE=path/to/vortex in the environment: two
#            builds compared in one run, round by round, on the same machine
#   xmatrix  xmatrix -root
#   wayland  vortex /S on a headless sway with one output of that size (the server is
#            sway, drawing with pixman), both run as user 65534 as sway requires
#   wayland2 the same with two outputs of that size side by side
# CPU is the time the process's threads (and the server's) spent on a CPU, from
# /proc/PID/task/*/schedstat, per wall second. The table gives the median of the rounds
# and the ratios of each case to the floor client and to xmatrix, for the client alone
# and with its server; then vortex's peak memory, the pixels it sent a second beside
# those that changed, and the rain's steps a second at Speed 1, 6 and 20.
#   bench/cpu.sh path/to/vortex [seconds] [sizes]
#     seconds: measured per case and round (default 10)
#     sizes:   default "800x600 1920x1080 3840x2160"
#     CASES="floor run" and ROUNDS=1 in the environment narrow the run.
#     BENCH_DISPLAY=N runs every X server on display :N (else the first free one;
#     with --two-monitors, the first free from :N, else from :70), BENCH_UID=N the
#     Wayland cases as that user (default 65534): the bench can run beside other work.
# With --two-monitors it measures one 1024x768 monitor against two, each on a fresh
# Xorg with the dummy driver (run as root):
#   bench/cpu.sh --two-monitors path/to/vortex [seconds]
# Needs a C compiler and the Xlib headers (for the floor client), Xvfb, xwininfo,
# xmatrix, for the Wayland cases root, sway and the Wayland headers, and for
# --two-monitors Xorg's dummy driver and xrandr (scripts/install-deps.sh --with-bench).
#
# Another case is a function start_NAME SIZE that starts its own server (SERVER_PID)
# and client (CLIENT_PID) and returns once the client draws what is measured; set
# STATS_FILE to a file of VORTEX_STATS lines if it has them. Add NAME to CASES.
set -euo pipefail

TWO_MONITORS=false
if [ "${1:-}" = "--two-monitors" ]; then
  TWO_MONITORS=true
  shift
fi
VORTEX=${1:?usage: $0 [--two-monitors] path/to/vortex [seconds] [sizes]}
VORTEX=$(realpath "$VORTEX")
SECONDS_MEASURED=${2:-10}
SIZES=${3:-800x600 1920x1080 3840x2160}
CASES=${CASES:-floor run hosted xmatrix wayland wayland2}
ROUNDS=${ROUNDS:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
XMATRIX=/usr/libexec/xscreensaver/xmatrix
TMP=$(mktemp -d)
trap 'for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$TMP"' EXIT
chmod 755 "$TMP"  # the Wayland cases' user reaches its folders in it

cc -O2 -o "$TMP/floor_client" "$HERE/floor_client.c" -lXext -lX11

# Nanoseconds on a CPU of every thread of process $1 (0 once it is gone).
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'
}
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }

# start_xvfb WxH: a fresh Xvfb of that size; sets SERVER_PID and DISPLAY.
start_xvfb() {
  rm -f "$TMP/display"
  if [ -n "${BENCH_DISPLAY:-}" ]; then
    Xvfb ":$BENCH_DISPLAY" -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    SERVER_PID=$!
    echo "$BENCH_DISPLAY" >"$TMP/display"
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$BENCH_DISPLAY" ] && break; sleep 0.1; done
  else
    Xvfb -displayfd 9 -screen 0 "${1}x24" -nolisten tcp -noreset 9>"$TMP/display" >/dev/null 2>&1 &
    SERVER_PID=$!
    for _ in $(seq 100); do grep -q . "$TMP/display" 2>/dev/null && break; sleep 0.1; done
  fi
  export DISPLAY=":$(head -n1 "$TMP/display")"
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# vortex_env NAME [SPEED]: a private settings file (default settings, this Speed) and
# runtime folder.
vortex_env() {
  export XDG_CONFIG_HOME="$TMP/config-$1" XDG_RUNTIME_DIR="$TMP/run-$1"
  mkdir -p "$XDG_CONFIG_HOME/vortex" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '%s,1000,1000,1.24,5\r\n' "${2:-6}" >"$XDG_CONFIG_HOME/vortex/VortexS.txt"
  STATS_FILE="$TMP/stats-$1"
}

# vortex /S (or $1); returns once the rain runs: the saver window, vortex's top-level window
# without a title, appears after the loader (without a session bus SDL's D-Bus start-up
# leaves an untitled window of another class).
run_vortex() {
  VORTEX_STATS=1 "${1:-$VORTEX}" /S 2>"$STATS_FILE" &
  CLIENT_PID=$!
  for _ in $(seq 150); do
    xwininfo -root -children | grep -qE '^ +0x[0-9a-f]+ \(has no name\): \("vortex"' && break
    sleep 0.1
  done
}

# The cases: start_NAME WxH ROUND.
start_floor() {
  start_xvfb "$1"
  STATS_FILE=
  "$TMP/floor_client" &
  CLIENT_PID=$!
  sleep 1
}
start_run() {
  start_xvfb "$1"
  vortex_env "run-$1-$2"
  run_vortex
}
start_before() {
  [ -x "${BEFORE:-}" ] || { echo "the before case needs BEFORE=path/to/vortex" >&2; exit 1; }
  start_xvfb "$1"
  vortex_env "before-$1-$2"
  run_vortex "$(realpath "$BEFORE")"
}
start_hosted() {
  start_xvfb "$1"
  vortex_env "hosted-$1-$2"
  VORTEX_STATS=1 "$VORTEX" -root 2>"$STATS_FILE" &
  CLIENT_PID=$!
  sleep 1
}
start_xmatrix() {
  [ -x "$XMATRIX" ] || { echo "no $XMATRIX: run scripts/install-deps.sh --with-bench" >&2; exit 1; }
  start_xvfb "$1"
  STATS_FILE=
  "$XMATRIX" -root -no-trace -mode matrix >/dev/null 2>&1 &
  CLIENT_PID=$!
  sleep 1
}

# start_sway WxH OUTPUTS NAME: a headless sway with that many outputs of that size side
# by side, and vortex /S on it once the rain runs, both as WAYLAND_USER (sway refuses
# root), each with its own folders and a copy of vortex it can run.
WAYLAND_USER=${BENCH_UID:-65534}
start_sway() {
  local dir="$TMP/wayland-$3" i as
  mkdir -p "$dir/run" "$dir/home/config/vortex"
  chmod 700 "$dir/run"
  install -m 755 "$VORTEX" "$dir/vortex"
  printf '6,1000,1000,1.24,5\r\n' >"$dir/home/config/vortex/VortexS.txt"
  {
    echo "xwayland disable"
    for i in $(seq "$2"); do
      echo "output HEADLESS-$i resolution $1 position $(((i - 1) * ${1%x*})) 0"
    done
  } >"$dir/config"
  chown -R "$WAYLAND_USER:$WAYLAND_USER" "$dir"
  as=(setpriv --reuid "$WAYLAND_USER" --regid "$WAYLAND_USER" --clear-groups env -i
    PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run"
    XDG_CONFIG_HOME="$dir/home/config")
  "${as[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="$2" WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$dir/config" >"$dir/sway.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do ls "$dir/run" | grep -q '^wayland-[0-9]*$' && break; sleep 0.1; done
  STATS_FILE="$TMP/stats-$3"
  "${as[@]}" WAYLAND_DISPLAY="$(ls "$dir/run" | grep '^wayland-[0-9]*$' | head -1)" \
    VORTEX_STATS=1 "$dir/vortex" /S 2>"$STATS_FILE" &
  CLIENT_PID=$!
  # The rain runs once the stats count steps.
  for _ in $(seq 150); do
    awk '$2 + 0 > 0 { found = 1 } END { exit !found }' "$STATS_FILE" 2>/dev/null && break
    sleep 0.1
  done
}
start_wayland() { start_sway "$1" 1 "$1-$2"; }
start_wayland2() { start_sway "$1" 2 "two-$1-$2"; }

# measure: CPU seconds per second of CLIENT_PID and SERVER_PID over SECONDS_MEASURED;
# sets CLIENT_CPU, SERVER_CPU and PEAK_MB, and keeps the stats lines of that time in
# $STATS_FILE.measured.
measure() {
  local client0 server0 start client1 server1 end lines=0
  [ -z "$STATS_FILE" ] || lines=$(wc -l <"$STATS_FILE")
  client0=$(cpu_ns "$CLIENT_PID") server0=$(cpu_ns "$SERVER_PID") start=$(date +%s%N)
  sleep "$SECONDS_MEASURED"
  client1=$(cpu_ns "$CLIENT_PID") server1=$(cpu_ns "$SERVER_PID") end=$(date +%s%N)
  [ -z "$STATS_FILE" ] || tail -n +$((lines + 2)) "$STATS_FILE" >"$STATS_FILE.measured"
  read -r CLIENT_CPU SERVER_CPU < <(awk -v a="$client0" -v b="$client1" -v c="$server0" \
    -v d="$server1" -v s="$start" -v e="$end" 'BEGIN { printf "%.5f %.5f\n", (b-a)/(e-s), (d-c)/(e-s) }')
  PEAK_MB=$(awk -v k="$(peak_kb "$CLIENT_PID")" 'BEGIN { printf "%.1f", k / 1024 }')
}

# stat FILE FIELD: mean of a once-a-second figure ("vortex: 18.0 steps/s 97.0
# presents/s ... 812345 sent-px/s ..."; each value stands before its name) over the
# seconds of rain (the loader's have no steps) but the first, a partial one; "-"
# without such lines.
stat() {
  [ -n "$1" ] && [ -s "$1" ] || { echo -; return; }
  awk -v field="$2" '$2 + 0 > 0 && seen++ { for (i = 2; i <= NF; i++) if ($i == field) {
                         sum += $(i-1); n++ } }
       END { if (n) printf "%.1f\n", sum / n; else print "-" }' "$1"
}

if $TWO_MONITORS; then
  display=${BENCH_DISPLAY:-70}
  for layout in 1024x768 1024x768+1024x768; do
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
      display=$((display + 1))
    done
    echo "measuring vortex /S on Xorg with monitors $layout for ${SECONDS_MEASURED} s ..." >&2
    SERVER_PID=$(bash "$HERE/../tests/tools/multi-monitor-x.sh" ":$display" "$layout")
    export DISPLAY=":$display"
    vortex_env "$layout"
    run_vortex
    measure
    echo "$layout $CLIENT_CPU $SERVER_CPU $PEAK_MB $(stat "$STATS_FILE" steps/s)" \
      "$(stat "$STATS_FILE" presents/s) $(stat "$STATS_FILE" puts/s)" >>"$TMP/results"
    stop "$CLIENT_PID"
    stop "$SERVER_PID"
  done
  printf '\n%d s of rain after the loader on Xorg (dummy driver); CPU in %% of a core\n\n' \
    "$SECONDS_MEASURED"
  awk 'BEGIN { printf "%-20s %7s %6s %7s | %7s | %6s %9s %6s\n", "monitors", "vortex", "Xorg",
                 "total", "peak MB", "steps", "presents", "puts" }
       { printf "%-20s %7.2f %6.2f %7.2f | %7s | %6s %9s %6s\n", $1, 100 * $2, 100 * $3,
                 100 * ($2 + $3), $4, $5, $6, $7 }' "$TMP/results"
  exit 0
fi

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
: >"$TMP/results"
for round in $(seq "$ROUNDS"); do
  for size in $SIZES; do
    for case in $CASES; do
      echo "round $round: $case on $size for ${SECONDS_MEASURED} s ..." >&2
      "start_$case" "$size" "$round"
      measure
      measured=${STATS_FILE:+$STATS_FILE.measured}
      echo "$size $case $CLIENT_CPU $SERVER_CPU $PEAK_MB $(stat "$measured" puts/s)" \
        "$(stat "$measured" sent-px/s) $(stat "$measured" changed-px/s)" >>"$TMP/results"
      stop "$CLIENT_PID"
      stop "$SERVER_PID"
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

for speed in 1 6 20; do
  echo "measuring steps per second at Speed $speed ..." >&2
  start_xvfb 1024x768
  vortex_env "speed$speed" "$speed"
  run_vortex
  sleep 6
  stop "$CLIENT_PID"
  stop "$SERVER_PID"
done

printf '\n%s rounds of %d s a case on Xvfb or headless sway (vortex after its loader), default settings;\n' \
  "$ROUNDS" "$SECONDS_MEASURED"
printf 'CPU in %% of a core, medians of the rounds; load average at the end: %s\n\n' "$load_after"
# The medians of each size and case, in the order measured; then the ratios.
awk -v sizes="$SIZES" -v cases="$CASES" '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j-1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t }
    if (n == 0 || v[1] == "-") return "-"
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function ratio(a, b) { return (b > 0 && a != "-") ? sprintf("%.2f", a / b) : "-" }
  function whole(v) { return v == "-" ? v : sprintf("%.0f", v) }
  { k = $1 " " $2; for (f = 3; f <= 8; f++) col[k, f] = col[k, f] " " $f }
  END {
    ns = split(sizes, S, " "); nc = split(cases, C, " ")
    printf "%-10s %-8s %7s %6s %7s | %6s %6s | %6s %6s | %7s | %6s %11s %11s\n", "screen",
      "case", "client", "server", "total", "/floor", "total", "/xmat", "total", "peak MB",
      "puts", "sent px/s", "changed/s"
    for (i = 1; i <= ns; i++) {
      for (j = 1; j <= nc; j++) {
        k = S[i] " " C[j]
        for (f = 3; f <= 8; f++) m[C[j], f] = median(col[k, f])
        m[C[j], "total"] = m[C[j], 3] + m[C[j], 4]
      }
      for (j = 1; j <= nc; j++) {
        c = C[j]
        printf "%-10s %-8s %7.2f %6.2f %7.2f | %6s %6s | %6s %6s | %7s | %6s %11s %11s\n",
          S[i], c, 100 * m[c, 3], 100 * m[c, 4], 100 * m[c, "total"],
          ratio(m[c, 3], m["floor", 3]), ratio(m[c, "total"], m["floor", "total"]),
          ratio(m[c, 3], m["xmatrix", 3]), ratio(m[c, "total"], m["xmatrix", "total"]),
          (c == "run" || c == "hosted" || c == "before" || c ~ /^wayland/) ? m[c, 5] : "", whole(m[c, 6]),
          whole(m[c, 7]), whole(m[c, 8])
      }
      if (m["run", "total"] > 0 && m["wayland", "total"] > 0)
        printf "%-10s wayland / run: client %s, total %s\n", S[i], ratio(m["wayland", 3], m["run", 3]),
          ratio(m["wayland", "total"], m["run", "total"])
    }
  }' "$TMP/results"
printf '\ngoal: run /floor <= 1.5 (client) and <= 1.3 (total) at every size; peak <= 20 MB\n'
printf 'steps/s at Speed 1, 6, 20 (Xvfb 1024x768): %s, %s, %s\n' \
  "$(stat "$TMP/stats-speed1" steps/s)" "$(stat "$TMP/stats-speed6" steps/s)" \
  "$(stat "$TMP/stats-speed20" steps/s)"
