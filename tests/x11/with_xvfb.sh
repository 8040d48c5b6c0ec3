#!/usr/bin/env bash
# Runs a test program on a private Xvfb of the given depth (default 24):
#   tests/x11/with_xvfb.sh PROGRAM [DEPTH]
set -euo pipefail
PROGRAM=${1:?usage: $0 PROGRAM [DEPTH]}
DEPTH=${2:-24}
TMP=$(mktemp -d)
trap 'kill "$XVFB_PID" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$TMP"' EXIT
# Xvfb picks a free display itself and writes its number to fd 9, here a file.
Xvfb -displayfd 9 -screen 0 "320x240x$DEPTH" -nolisten tcp -noreset 9>"$TMP/display" \
  >"$TMP/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 200); do grep -q . "$TMP/display" 2>/dev/null && break; sleep 0.1; done
grep -q . "$TMP/display" || { cat "$TMP/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$TMP/display")" "$PROGRAM"
