#!/usr/bin/env bash
# Makes the Windows release in dist/:
#   vortex-<version>-setup.exe   the installer, both vortex.scr inside (NSIS), with the
#                                README.txt and LICENSE.txt it installs
#   vortex-<version>-windows.zip 64-bit\vortex.scr, 32-bit\vortex.scr, README.txt and
#                                LICENSE.txt
#   SHA256SUMS                   of the two
# Builds both vortex.scr first (scripts/build-windows.sh). Needs nsis and zip.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Vortex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "$0: no project version in CMakeLists.txt" >&2; exit 1; }
bash scripts/build-windows.sh

rm -rf dist
mkdir -p dist
setup=vortex-$version-setup.exe
# The README and the licence, with Windows line ends for Notepad, go into the zip and
# beside the installed program.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/vortex-$version-windows
mkdir -p "$folder/64-bit" "$folder/32-bit"
cp build-windows/vortex.scr "$folder/64-bit/"
cp build-windows32/vortex.scr "$folder/32-bit/"
# The title's underline as long as the title with the version in it.
sed "s/@VERSION@/$version/g" installer/README.txt |
  awk 'NR == 1 { width = length($0) } NR == 2 && /^=+$/ { $0 = sprintf("%*s", width, ""); gsub(/ /, "=") } 1' |
  sed 's/$/\r/' >"$folder/README.txt"
sed 's/$/\r/' LICENSE >"$folder/LICENSE.txt"

# Only one vortex.scr is installed: its size, in KiB, is what the pages show.
kib() { echo $((($(stat -c %s "$1") + 1023) / 1024)); }
# The file version wants four numbers.
quad=$version
while [ "$(tr -cd . <<<"$quad" | wc -c)" -lt 3 ]; do quad=$quad.0; done
makensis -V2 -DVERSION="$version" -DVERSION_QUAD="$quad" \
  -DSCR64="$PWD/build-windows/vortex.scr" -DSCR64_KB="$(kib build-windows/vortex.scr)" \
  -DSCR32="$PWD/build-windows32/vortex.scr" -DSCR32_KB="$(kib build-windows32/vortex.scr)" \
  -DDOCS_KB=$(($(kib "$folder/LICENSE.txt") + $(kib "$folder/README.txt"))) \
  -DICON="$PWD/assets/vortex.ico" -DLICENSE="$PWD/LICENSE" -DLICENSE_TXT="$folder/LICENSE.txt" \
  -DREADME_TXT="$folder/README.txt" -DOUTFILE="$PWD/dist/$setup" installer/vortex.nsi
chmod a+x "dist/$setup"  # a program, also for wine

(cd "$work" && zip -q -X -r "$OLDPWD/dist/vortex-$version-windows.zip" "vortex-$version-windows")

(cd dist && sha256sum "$setup" "vortex-$version-windows.zip" >SHA256SUMS)
echo "made dist/: $(ls dist | tr '\n' ' ')"
