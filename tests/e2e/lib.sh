# Shared by the end-to-end scripts: a private Xvfb display and settings folder.
# Source it; it exports DISPLAY and XDG_CONFIG_HOME and cleans up on exit.
#   VORTEX     path of the vortex executable (first argument of each script)
#   E2E_SIZE   screen size, default 1024x768
set -euo pipefail

VORTEX=${VORTEX:-$1}
E2E_SIZE=${E2E_SIZE:-1024x768}
E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME="$E2E_TMP/config"
mkdir -p "$XDG_CONFIG_HOME"

e2e_cleanup() {
  local pids
  pids=$(jobs -p)
  [ -n "$pids" ] && kill $pids 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Xvfb picks a free display itself and writes its number to a pipe.
exec 9<> <(:)
Xvfb -displayfd 9 -screen 0 "${E2E_SIZE}x24" -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
read -r -t 20 display_number <&9 || { echo "Xvfb did not start"; cat "$E2E_TMP/xvfb.log"; exit 1; }
export DISPLAY=":$display_number"

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# Waits up to $2 seconds (default 10) for a command to succeed.
wait_for() {
  local what=$1 limit=${2:-10} waited=0
  until eval "$what"; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -ge $((limit * 10)) ] && return 1
  done
  return 0
}

# Colour of one screen pixel as "r,g,b" (0-255).
pixel_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
