# Shared by the Wayland end-to-end scripts: a headless sway (no GPU, no input devices)
# run as an unprivileged user with its own runtime folder and home, the real vortex
# run as that user too (it must reach sway's socket), and helpers to drive and read
# the outputs. No X display is in any of their environments, so nothing can fall back
# to X11 unnoticed. Source it with vortex's path and the virtual_pointer helper's.
#   start_sway OUTPUT...   each "WIDTHxHEIGHT[@SCALE][+X+Y]": side by side, or at X,Y
#                          of sway's layout (logical units); SCALE may be fractional;
#                          its process id in SWAY_PID
set -euo pipefail

VORTEX_SOURCE=${1:?usage: $0 path/to/vortex path/to/virtual_pointer}
POINTER_SOURCE=${2:?usage: $0 path/to/vortex path/to/virtual_pointer}
WL_USER=65534
WL_TMP=$(mktemp -d)
chmod 755 "$WL_TMP"
# The build tree may be closed to that user: it runs copies.
mkdir -p "$WL_TMP/bin" "$WL_TMP/run" "$WL_TMP/home"
install -m 755 "$VORTEX_SOURCE" "$WL_TMP/bin/vortex"
install -m 755 "$POINTER_SOURCE" "$WL_TMP/bin/virtual_pointer"
chmod 700 "$WL_TMP/run"
chown "$WL_USER:$WL_USER" "$WL_TMP/run" "$WL_TMP/home"
source "$(dirname "${BASH_SOURCE[0]}")/../tools/pictures.sh"
# vortex keeps its second-copy lock in the user's /run/user folder, which a login would
# have made: made here when missing, and removed again after.
WL_USER_RUN=/run/user/$WL_USER
WL_MADE_USER_RUN=false
if [ ! -d "$WL_USER_RUN" ]; then
  install -d -m 700 -o "$WL_USER" -g "$WL_USER" "$WL_USER_RUN"
  WL_MADE_USER_RUN=true
fi

wl_cleanup() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WL_TMP"
  if $WL_MADE_USER_RUN; then rm -rf "$WL_USER_RUN"; fi
}
trap wl_cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../tools/checks.sh"

# USER_COMMAND: what runs a command as the compositor's user, in the session's
# environment only (WAYLAND_DISPLAY, SWAYSOCK, VORTEX_WAYLAND_SHELL and the session bus
# WL_SESSION_BUS when set).
# setpriv and env exec, so a job started with it is the command itself (a function
# run with & would be a subshell between); as_user runs one in the foreground.
user_command() {
  USER_COMMAND=(setpriv --reuid "$WL_USER" --regid "$WL_USER" --clear-groups
    env -i PATH=/usr/bin:/bin HOME="$WL_TMP/home" XDG_RUNTIME_DIR="$WL_TMP/run"
    XDG_CONFIG_HOME="$WL_TMP/home/config" ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY}
    ${WL_SESSION_BUS:+DBUS_SESSION_BUS_ADDRESS=$WL_SESSION_BUS}
    ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} ${VORTEX_WAYLAND_SHELL:+VORTEX_WAYLAND_SHELL=$VORTEX_WAYLAND_SHELL})
}
as_user() {
  user_command
  "${USER_COMMAND[@]}" "$@"
}

# The outputs as sway lays them out: OUTPUT_X, OUTPUT_W, OUTPUT_H (real pixels, as
# grim captures each output) per output, 1-based.
OUTPUT_X=() OUTPUT_W=() OUTPUT_H=()
start_sway() {
  local config="$WL_TMP/sway.config" x=0 index=1 wanted size scale width height
  {
    echo "xwayland disable"
    # Coloured backgrounds and bar: any of them showing means the saver does not cover.
    for wanted in "$@"; do
      position="$x 0"
      if [[ $wanted == *+*+* ]]; then
        position=$(echo "${wanted#*+}" | tr + ' ')
        wanted=${wanted%%+*}
      fi
      size=${wanted%@*} scale=1
      [ "$wanted" != "$size" ] && scale=${wanted#*@}
      width=${size%x*} height=${size#*x}
      echo "output HEADLESS-$index resolution $size position $position scale $scale bg #ff0000 solid_color"
      OUTPUT_X+=("${position% *}") OUTPUT_W+=("$width") OUTPUT_H+=("$height")
      x=$((x + $(awk -v w="$width" -v s="$scale" 'BEGIN { print int(w / s) }')))
      index=$((index + 1))
    done
    printf 'bar {\n  position top\n  status_command echo bar\n  colors {\n    background #0000ff\n    statusline #ff00ff\n  }\n}\n'
  } >"$config"
  chmod 644 "$config"
  WAYLAND_DISPLAY='' SWAYSOCK='' user_command
  "${USER_COMMAND[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$# WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$config" >"$WL_TMP/sway.log" 2>&1 &
  SWAY_PID=$!
  wait_for "ls '$WL_TMP/run' | grep -q '^sway-ipc'" 20 || { cat "$WL_TMP/sway.log" >&2; fail "sway did not start"; }
  wait_for "ls '$WL_TMP/run' | grep -q '^wayland-[0-9]*$'" 20 || fail "sway has no Wayland socket"
  export WAYLAND_DISPLAY SWAYSOCK
  WAYLAND_DISPLAY=$(ls "$WL_TMP/run" | grep '^wayland-[0-9]*$' | head -1)
  SWAYSOCK=$(ls "$WL_TMP/run"/sway-ipc.* | head -1)
  wait_for "[ \$(as_user swaymsg -t get_outputs | grep -c '\"active\": true') -eq $# ]" 20 ||
    fail "sway did not bring up $# outputs"
  # A headless seat has no pointer: a virtual one lets `swaymsg seat - cursor` reach
  # clients.
  user_command
  "${USER_COMMAND[@]}" "$WL_TMP/bin/virtual_pointer" >"$WL_TMP/pointer.log" 2>&1 &
  wait_for "grep -qs ready '$WL_TMP/pointer.log'" 10 || fail "no virtual pointer: $(cat "$WL_TMP/pointer.log")"
}

# KWin on its X11-windowed backend, 1024x768, in an Xvfb of its own (DISPLAY), as the
# compositor's user: KWin offers no virtual keyboard, but xdotool's input on the Xvfb
# reaches it, and the Xvfb's screen is its output. Debian's kwin_wayland carries a file
# capability that containers refuse: a copy without it runs. Arguments VAR=VALUE join
# KWin's environment.
start_kwin() {
  install -m 755 /usr/bin/kwin_wayland "$WL_TMP/bin/kwin_wayland"
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$WL_TMP/display" \
    >"$WL_TMP/xvfb.log" 2>&1 &
  wait_for "grep -q . '$WL_TMP/display'" 20 || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WL_TMP/display")"
  WAYLAND_DISPLAY='' user_command
  "${USER_COMMAND[@]}" DISPLAY="$DISPLAY" "$@" "$WL_TMP/bin/kwin_wayland" --x11-display "$DISPLAY" \
    --socket wayland-kwin --width 1024 --height 768 >"$WL_TMP/kwin.log" 2>&1 &
  wait_for "[ -S '$WL_TMP/run/wayland-kwin' ]" 30 || fail "KWin did not start: $(tail -5 "$WL_TMP/kwin.log")"
  export WAYLAND_DISPLAY=wayland-kwin
}

# Starts vortex in the background: VORTEX_PID; its stderr in a file of its own.
declare -A STDERR_OF=()
start_vortex() {
  local err
  err=$(mktemp -p "$WL_TMP" vortex-XXXXXX.err)
  user_command
  "${USER_COMMAND[@]}" "$WL_TMP/bin/vortex" "$@" 2>"$err" &
  VORTEX_PID=$!
  STDERR_OF[$VORTEX_PID]=$err
}
stderr_of() { cat "${STDERR_OF[$1]}"; }
running() { kill -0 "$1" 2>/dev/null; }
# Waits up to $2 seconds for process $1 to end: EXIT_STATUS.
wait_exit() {
  wait_for "! running $1" "$2" || fail "process $1 still running after $2s"
  EXIT_STATUS=0
  wait "$1" || EXIT_STATUS=$?
}

# Output $1 (1-based) in its own real pixels, to PNG $2.
shot() {
  as_user grim -o "HEADLESS-$1" "$WL_TMP/home/shot.png"
  mv "$WL_TMP/home/shot.png" "$2"
}
# The highest channel $3 value in output picture $1 over "x y w h" $2.
max_in() { channel_max "$1" "$3" $2; }
whole() { echo "0 0 ${OUTPUT_W[$(($1 - 1))]} ${OUTPUT_H[$(($1 - 1))]}"; }

# Green rain that moves on output $1: in each third from the top, on both halves (the
# loader leaves the lower left empty), and changing within a second.
rain_moves_on() {
  local output=$1 h=${OUTPUT_H[$(($1 - 1))]} w=${OUTPUT_W[$(($1 - 1))]} band half changed
  shot "$output" "$WL_TMP/rain$output-a.png"
  sleep 1
  shot "$output" "$WL_TMP/rain$output-b.png"
  for band in 0 1 2; do
    for half in 0 1; do
      [ "$(max_in "$WL_TMP/rain$output-b.png" \
        "$((half * w / 2)) $((band * h / 3)) $((w / 2)) $((h / 3))" G)" -ge 150 ] || return 1
    done
  done
  changed=$(compare -metric AE "$WL_TMP/rain$output-a.png" "$WL_TMP/rain$output-b.png" null: 2>&1 || true)
  # compare writes a large count as 1.9e+06.
  awk -v n="${changed%% *}" 'BEGIN { exit !(n + 0 > 1000) }'
}

# The idle watcher's tests.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/idle_checks.sh"
# A video player's idle inhibitor keeps watcher $1's runs away for three idle times
# after input, and once it goes, the next idle period starts a run. $2 is a command
# that gives input; $3, when given, one that tells that the compositor has let the
# inhibitor's window go. The run that goes goes first: a run ended while the session
# stays idle is not started again. Needs the idle_inhibitor helper in $WL_TMP/bin.
inhibitor_holds_off() {
  local watcher=$1 input=$2 gone=${3:-true} inhibitor
  if [ -n "$(runs_of "$watcher")" ]; then
    kill "$(runs_of "$watcher")"
    wait_for "[ -z \"\$(runs_of $watcher)\" ]" 5 || fail "the run did not end on SIGTERM"
  fi
  user_command
  "${USER_COMMAND[@]}" "$WL_TMP/bin/idle_inhibitor" >"$WL_TMP/inhibitor.log" 2>&1 &
  inhibitor=$!
  wait_for "grep -qs ready '$WL_TMP/inhibitor.log'" 10 || fail "no inhibitor: $(cat "$WL_TMP/inhibitor.log")"
  $input
  sleep 6
  [ -z "$(runs_of "$watcher")" ] || fail "a run started while a shown window inhibits idleness"
  pass "while a shown window holds an idle inhibitor, no run starts"
  # sway 1.7 starts KDE's idle timers again only at input after the inhibitor has
  # gone: input before that is lost on the timers.
  kill "$inhibitor"
  wait "$inhibitor" 2>/dev/null || true
  wait_for "$gone" 5 || fail "the compositor still shows the inhibitor's window"
  $input
  wait_run "$watcher"
  pass "the inhibitor gone, the next idle period starts a run"
}
