#!/usr/bin/env bash
# Builds the web page with emscripten into build-web/site/: index.html, the module
# (vortex.js, vortex.wasm), the manifest, the icon and the service worker; and the
# core's unit tests for node (build-web/vortex_web_tests.js). Serve build-web/site/
# from any static web server.
# The pictures are embedded by a native embed_asset, built first in build/ if missing.
#   BUILD_DIR   the output folder, default build-web
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-web}
embed_asset=$PWD/build/embed_asset
if [ ! -x "$embed_asset" ]; then
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
  cmake --build build --target embed_asset
fi

# Debian's emcc runs its JavaScript optimizer with node modules from Debian's folder.
export NODE_PATH=/usr/share/nodejs
# emcmake names a test emulator with a flag node 20 refuses; the tests name node
# themselves. Optimized for size (-Oz, compiling and linking, and link-time
# optimization across the libraries): the page's module is downloaded, and the rain
# needs little speed.
size_flags="-Oz -flto -DNDEBUG"
emcmake cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_C_FLAGS_MINSIZEREL="$size_flags" -DCMAKE_CXX_FLAGS_MINSIZEREL="$size_flags" \
  -DCMAKE_CROSSCOMPILING_EMULATOR= \
  -DVORTEX_EMBED_ASSET="$embed_asset" >/dev/null
cmake --build "$build_dir" --target vortex_web vortex_web_tests -j2

site=$build_dir/site
rm -rf "$site"
mkdir -p "$site"
cp web/* "$site"/
cp "$build_dir"/vortex.js "$build_dir"/vortex.wasm "$site"/
# The icon is the one vortex.scr shows, at its largest size.
icotool -x --width=256 -o "$site"/icon.png assets/vortex.ico
# The service worker's cache is named after what it caches, so a new build replaces
# the old files on the next visit.
version=$(cat "$site"/* | sha256sum | cut -c1-16)
sed -i "s/@VERSION@/$version/" "$site"/sw.js
# The sizes a host serving gzip sends, also kept for the test that holds the README
# to them.
wasm_bytes=$(gzip -9c "$site"/vortex.wasm | wc -c)
js_bytes=$(gzip -9c "$site"/vortex.js | wc -c)
printf 'wasm %s\njs %s\n' "$wasm_bytes" "$js_bytes" > "$build_dir"/gzipped-sizes.txt
echo "built $site ($wasm_bytes bytes of wasm and $js_bytes of JavaScript, gzipped)"
