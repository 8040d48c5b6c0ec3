#!/usr/bin/env bash
# Builds Vortex and starts the screen saver on your display (vortex /S). Any key or
# a mouse move ends it. Without a display it renders the rain to an animated GIF
# instead and says where. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/vortex /S
fi
gif="$PWD/build/vortex-rain.gif"
build/vortex-render --steps 180 --gif "$gif"
echo "No display here: the rain of 10 seconds is in $gif"
