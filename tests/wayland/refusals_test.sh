#!/usr/bin/env bash
# What vortex says on a Wayland session where it cannot do what was asked, each in
# one line with status 1: hosted mode and the settings dialog need X, which a session
# without Xwayland lacks; a backend name it does not know; a compositor that is not
# there. No compositor is needed: the environment says it all.
set -euo pipefail
VORTEX=${1:?usage: $0 path/to/vortex}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -m 700 "$TMP/run"

fail() { echo "FAIL: $*" >&2; exit 1; }

# case: environment | arguments | what the one line must contain
while IFS='|' read -r environment arguments expected; do
  status=0
  env -i PATH=/usr/bin:/bin HOME="$TMP" XDG_RUNTIME_DIR="$TMP/run" \
    XDG_CONFIG_HOME="$TMP/config" $environment "$VORTEX" $arguments >"$TMP/out" 2>"$TMP/err" ||
    status=$?
  [ "$status" -eq 1 ] || fail "$environment vortex $arguments: status $status"
  [ "$(wc -l <"$TMP/err")" -eq 1 ] || fail "$environment vortex $arguments said: $(cat "$TMP/err")"
  grep -qF -- "$expected" "$TMP/err" || fail "$environment vortex $arguments said: $(cat "$TMP/err")"
  [ ! -s "$TMP/out" ] || fail "$environment vortex $arguments wrote to stdout"
  echo "ok: $environment vortex $arguments: $(cat "$TMP/err")"
done <<'CASES'
WAYLAND_DISPLAY=wayland-9|-root|X11 windows
WAYLAND_DISPLAY=wayland-9|-window-id 0x400001|no X display
WAYLAND_DISPLAY=wayland-9|/C|needs Xwayland
WAYLAND_DISPLAY=wayland-9|/S|cannot connect to the Wayland display wayland-9
VORTEX_BACKEND=wayland|/S|cannot connect to the Wayland display
WAYLAND_DISPLAY=wayland-9 VORTEX_BACKEND=x11|/S|cannot open the display
VORTEX_BACKEND=gtk|/S|it must be x11 or wayland
CASES
