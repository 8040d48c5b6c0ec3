# Shared by the end-to-end scripts: a private Xvfb display, settings folder and lock
# folder, and helpers to drive and read the screen. Source it with the path of the
# vortex executable as the script's first argument (or VORTEX set); it exports
# DISPLAY, XDG_CONFIG_HOME and XDG_RUNTIME_DIR and cleans up on exit.
#   E2E_SIZE       screen size, default 1024x768
#   E2E_MONITORS   several monitors side by side instead, e.g. 1024x768+1280x1024: a
#                  real X server (Xorg with the dummy driver) whose RandR outputs SDL
#                  sees as monitors, which Xvfb's cannot give
set -euo pipefail

VORTEX=${VORTEX:-${1:-}}
[ -x "$VORTEX" ] || { echo "usage: $0 path/to/vortex" >&2; exit 2; }
# Absolute, so that a test may change folder.
VORTEX=$(realpath "$VORTEX")
E2E_SIZE=${E2E_SIZE:-1024x768}
E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_TMP/config"
# A private runtime folder for what looks there. The lock that tells copies of vortex
# apart does not: it is the user's, one per display, so tests side by side on their
# own displays do not see each other's copies.
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
SETTINGS_FILE="$XDG_CONFIG_HOME/vortex/VortexS.txt"

e2e_cleanup() {
  local pid
  for pid in $(jobs -p) ${XORG_PID:-}; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../tools/checks.sh"

if [ -n "${E2E_MONITORS:-}" ]; then
  for number in $(seq 70 99); do [ -e "/tmp/.X11-unix/X$number" ] || break; done
  XORG_PID=$(bash "$(dirname "${BASH_SOURCE[0]}")/../tools/multi-monitor-x.sh" ":$number" \
    "$E2E_MONITORS") || fail "Xorg did not start"
  export DISPLAY=":$number"
  E2E_SIZE=$(xrandr | sed -n 's/.* current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
else
  # Xvfb picks a free display itself and writes its number to fd 9, here a file. No
  # reset when the last client leaves: connections made during one would fail.
  Xvfb -displayfd 9 -screen 0 "${E2E_SIZE}x24" -nolisten tcp -noreset 9>"$E2E_TMP/display" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  if ! wait_for "grep -q . '$E2E_TMP/display'" 20; then
    cat "$E2E_TMP/xvfb.log" >&2
    fail "Xvfb did not start"
  fi
  export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
fi
SCREEN_WIDTH=${E2E_SIZE%x*}
SCREEN_HEIGHT=${E2E_SIZE#*x}

# Starts vortex in the background with these arguments; its pid in VORTEX_PID.
# stderr_of PID prints what that copy wrote to stderr.
declare -A E2E_STDERR
E2E_RUNS=0
start_vortex() {
  E2E_RUNS=$((E2E_RUNS + 1))
  local err="$E2E_TMP/vortex-$E2E_RUNS.err"
  "$VORTEX" "$@" 2>"$err" &
  VORTEX_PID=$!
  E2E_STDERR[$VORTEX_PID]=$err
}
stderr_of() { cat "${E2E_STDERR[$1]}"; }

running() { kill -0 "$1" 2>/dev/null; }

# What process $1 costs over $2 seconds, "CPU% wake-ups/s": its CPU time, and the
# context switches of its threads (each a wake-up). Printed by tests, never judged.
usage_over() {
  local t0 s0 t1 s1
  t0=$(cpu_ticks "$1") s0=$(context_switches "$1")
  sleep "$2"
  t1=$(cpu_ticks "$1") s1=$(context_switches "$1")
  awk -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v d="$2" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f %.1f\n", 100 * t / hz / d, s / d }'
}
# Whether the screen, or the region "x y width height", stands still or changes (more
# than 100 pixels) for a second.
stands_still() { [ "$(changed_in_a_second "$@")" -eq 0 ]; }
keeps_moving() { [ "$(changed_in_a_second "$@")" -gt 100 ]; }
changed_in_a_second() {
  screenshot "$E2E_TMP/second-a.png"
  sleep 1
  screenshot "$E2E_TMP/second-b.png"
  pixels_changed "$E2E_TMP/second-a.png" "$E2E_TMP/second-b.png" \
    "${1:-0}" "${2:-0}" "${3:-$SCREEN_WIDTH}" "${4:-$SCREEN_HEIGHT}"
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
context_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# Waits up to $2 seconds (default 5) for process $1, a child of this shell, to end
# and sets EXIT_STATUS; fails the test when it is still running.
wait_exit() {
  local pid=$1 limit=${2:-5}
  wait_for "! running $pid" "$limit" || fail "process $pid still running after ${limit}s"
  EXIT_STATUS=0
  wait "$pid" || EXIT_STATUS=$?
}

# Top-level windows of the display, one line each ("(has no name)" when untitled).
top_windows() { xwininfo -root -children | grep -E '^ +0x[0-9a-f]+ ' || true; }
# The saver window: the top-level window with no title, which the rain draws on.
# (grep reads to the end: with pipefail an early exit would fail the pipe.)
saver_window_shown() { top_windows | grep '(has no name)' >/dev/null; }
# The loader window, titled "Form1".
loader_window_shown() { top_windows | grep '"Form1"' >/dev/null; }

# The whole screen into a PNG file.
screenshot() { import -window root "$1"; }

# Colour of one screen pixel as "r,g,b" (0-255).
pixel_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

source "$(dirname "${BASH_SOURCE[0]}")/../tools/pictures.sh"

# Green rain in both pictures of a two-monitor screen; FIRST and SECOND are
# "x y width height" of the two fitted pictures.
both_rain() {
  screenshot "$E2E_TMP/rain.png"
  [ "$(channel_max "$E2E_TMP/rain.png" G $FIRST)" -ge 150 ] &&
    [ "$(channel_max "$E2E_TMP/rain.png" G $SECOND)" -ge 150 ]
}

# Brightest value of any channel in a region: brightest file x y width height
brightest() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:int(255*maxima+0.5)]' info:
}

# How many pixels of a region differ between two screenshots:
#   pixels_changed file1 file2 x y width height
pixels_changed() {
  compare -metric AE -crop "$5x$6+$3+$4" "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true
}

# A rectangle of the logical screen the forms see (800 x 600 with the default
# settings) as "x y width height" on the physical screen: scaled to fit, centred.
#   to_screen x y width height [logical_width logical_height]
to_screen() {
  awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v lw="${5:-800}" -v lh="${6:-600}" \
    -v pw="$SCREEN_WIDTH" -v ph="$SCREEN_HEIGHT" 'BEGIN {
      s = pw / lw; if (ph / lh < s) s = ph / lh
      ox = int((pw - lw * s) / 2 + 0.5); oy = int((ph - lh * s) / 2 + 0.5)
      printf "%d %d %d %d\n", ox + x * s, oy + y * s, w * s, h * s }'
}
