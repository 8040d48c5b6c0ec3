#!/usr/bin/env bash
# What the idle watcher costs while it waits: over SECONDS (default 60) of a session
# with no input and an idle time longer than that, the watcher's CPU time, its
# wake-ups (voluntary context switches) and its memory, beside
# swayidle waiting with the same timeout in the same session as the reference (a
# program whose whole job is that wait).
#   bench/idle_cost.sh x11 path/to/vortex [SECONDS]
#   bench/idle_cost.sh sway path/to/vortex path/to/virtual_pointer [SECONDS]
#   bench/idle_cost.sh kwin path/to/vortex path/to/virtual_pointer [SECONDS]
#   bench/idle_cost.sh gnome path/to/vortex path/to/virtual_pointer [SECONDS]
#   bench/idle_cost.sh plasma path/to/vortex path/to/virtual_pointer [SECONDS]
# x11 runs an Xvfb (IDLETIME), with `sleep` as the floor (swayidle needs Wayland);
# sway a headless sway (KDE's idle protocol), as the Wayland tests start it; kwin KWin
# (ext-idle-notify-v1) as its test starts it, with swayidle as the reference; gnome a
# headless mutter (its IdleMonitor on a session bus), as the GNOME tests start it, with
# `sleep` as the floor; plasma KWin with powerdevil on a session bus, as the Plasma
# test starts them (the watcher follows powerdevil's inhibitions there too), with
# swayidle as the reference.
set -euo pipefail
case ${1:-} in
  x11) SECONDS_WAITED=${3:-60} ;;
  sway | kwin | gnome | plasma) SECONDS_WAITED=${4:-60} ;;
  *) echo "usage: $0 x11|sway|kwin|gnome|plasma path/to/vortex [path/to/virtual_pointer] [seconds]" >&2; exit 2 ;;
esac
session=$1
shift
if [ "$session" = x11 ]; then
  source "$(dirname "$0")/../tests/e2e/lib.sh" "$1"
  cd "$E2E_TMP"
  start_vortex --on-idle 30
  watcher=$VORTEX_PID
  sleep 1000 &
  reference=$! reference_name="sleep (the floor)"
elif [ "$session" = gnome ]; then
  source "$(dirname "$0")/../tests/idle/mutter_lib.sh" "$1" "$2"
  start_gnome_session
  start_vortex --on-idle 30
  watcher=$VORTEX_PID
  sleep 1000 &
  reference=$! reference_name="sleep (the floor)"
else
  source "$(dirname "$0")/../tests/wayland/lib.sh" "$1" "$2"
  case $session in
    kwin) start_kwin ;;
    plasma)
      source "$(dirname "$0")/../tests/wayland/plasma_lib.sh"
      start_plasma
      ;;
    *) start_sway 1024x768 ;;
  esac
  start_vortex --on-idle 30
  watcher=$VORTEX_PID
  user_command
  "${USER_COMMAND[@]}" swayidle -w timeout 1800 true >/dev/null 2>&1 &
  reference=$! reference_name="swayidle -w timeout 1800"
fi
sleep 2  # both connected and waiting

# CPU ticks (utime + stime), voluntary context switches, VmHWM and VmRSS in kB.
sample() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
  awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"
}
# Peak and resident memory, and of the resident its own share (Pss: shared pages split
# among their users) and what is its alone (Private_Dirty): most of the resident is
# shared libraries' pages.
memory() {
  awk '/^VmHWM|^VmRSS/ { printf "%s %s kB  ", $1, $2 }' "/proc/$1/status"
  awk '/^Pss:|^Private_Dirty:/ { printf "%s %s kB  ", $1, $2 }' "/proc/$1/smaps_rollup"
}
read -r -d '' w0 < <(sample "$watcher") || true
read -r -d '' r0 < <(sample "$reference") || true
sleep "$SECONDS_WAITED"
read -r -d '' w1 < <(sample "$watcher") || true
read -r -d '' r1 < <(sample "$reference") || true
hz=$(getconf CLK_TCK)
report() {
  local name=$1 before=($2) after=($3) pid=$4
  awk -v n="$name" -v t=$((after[0] - before[0])) -v s=$((after[1] - before[1])) -v hz="$hz" \
    -v d="$SECONDS_WAITED" 'BEGIN { printf "%-32s CPU %.2f s (%.3f%%), %d wake-ups in %d s  ", n, t / hz, 100 * t / hz / d, s, d }'
  memory "$pid"
  echo
}
echo "session: $session, ${SECONDS_WAITED} s without input"
report "vortex --on-idle 30" "$w0" "$w1" "$watcher"
report "$reference_name" "$r0" "$r1" "$reference"
kill "$watcher" "$reference"
