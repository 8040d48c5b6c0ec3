#!/usr/bin/env bash
# The web build's tests: the module's size, the core's unit tests built with
# emscripten and run in node, then the page in a headless Chromium and a headless
# Firefox (tests/web/page_test.js; WEB_CASES=touch,firefox.frameCheck runs only those).
#   web_test.sh BUILD_WEB_FOLDER VORTEX_RENDER [SHOTS_FOLDER]
set -euo pipefail
build=${1:?usage: $0 BUILD_WEB_FOLDER VORTEX_RENDER [SHOTS_FOLDER]}
render=${2:?usage: $0 BUILD_WEB_FOLDER VORTEX_RENDER [SHOTS_FOLDER]}
here=$(dirname "$0")

# The module's size: under its budget, and as the README gives it (the figures of
# scripts/build-web.sh, in whole KB of 1000 bytes).
bash "$here/size_check.sh" "$build/gzipped-sizes.txt" "$here/../../README.md"
# node 18 and later load a module's .wasm with fetch, which takes no file paths.
node --no-experimental-fetch "$build/vortex_web_tests.js"
# node 20 has its WebSocket (for the DevTools protocol) behind a flag.
node --experimental-websocket --no-warnings "$here/page_test.js" "$build/site" "$render" ${3:+"$3"}
