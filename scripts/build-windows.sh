#!/usr/bin/env bash
# Cross-builds the Windows screen saver, build-windows/vortex.scr, with mingw-w64.
# -O2 rather than -O3: GCC 12's -O3 warns falsely (-Wrestrict) inside std::string.
# The pictures are embedded by a native embed_asset, built first in build/ if missing.
#   BUILD_DIR   output folder, default build-windows
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-windows}
embed_asset=$PWD/build/embed_asset
if [ ! -x "$embed_asset" ]; then
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
  cmake --build build --target embed_asset
fi

cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
  -DVORTEX_EMBED_ASSET="$embed_asset"
cmake --build "$build_dir" --target vortex_scr -j2
echo "built $build_dir/vortex.scr"
