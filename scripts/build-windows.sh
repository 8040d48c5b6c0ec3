#!/usr/bin/env bash
# Cross-builds the Windows screen saver with mingw-w64, both bitnesses:
#   build-windows/vortex.scr     64-bit (x64)
#   build-windows32/vortex.scr   32-bit (x86)
# -O2 rather than -O3: GCC 12's -O3 warns falsely (-Wrestrict) inside std::string.
# The pictures are embedded by a native embed_asset, built first in build/ if missing.
#   BUILD_DIR   the 64-bit output folder, default build-windows; the 32-bit one is the
#               same name with 32 after it
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build-windows}
embed_asset=$PWD/build/embed_asset
if [ ! -x "$embed_asset" ]; then
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja
  cmake --build build --target embed_asset
fi

for bits in 64 32; do
  dir=$build_dir
  [ "$bits" = 32 ] && dir=${build_dir}32
  cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw$bits.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
    -DVORTEX_EMBED_ASSET="$embed_asset" >/dev/null
  cmake --build "$dir" --target vortex_scr -j2
  echo "built $dir/vortex.scr ($bits-bit)"
done
