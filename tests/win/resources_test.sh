#!/usr/bin/env bash
# vortex.scr carries its resources, as objdump shows them: the manifest (per-monitor
# DPI aware, supported Windows versions, no elevation, the processor of the build:
# amd64 for a 64-bit .scr, x86 for a 32-bit one), an icon, the version (product
# "Vortex", the CMake project version, also as the fixed four numbers) and string 1 = "Vortex", the name the Screen
# Saver list shows.
# Usage: tests/win/resources_test.sh path/to/vortex.scr
set -euo pipefail
scr=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# The resource types at the top of the resource directory, as hex numbers.
types=$(x86_64-w64-mingw32-objdump -p "$scr" |
  sed -n '/The .rsrc Resource Directory section/,$p' | sed -n 's/^0[0-9a-f]*   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p')
for type in "3 icon" "e icon group" "6 string table" "10 version" "18 manifest"; do
  grep -qx "${type%% *}" <<<"$types" || fail "no ${type#* } resource (types: $(echo $types))"
done
pass "objdump shows the icon, string table, version and manifest resources"

manifest=$(strings "$scr" | sed -n '/<assembly/,/<\/assembly>/p')
for want in 'PerMonitorV2, PerMonitor' 'true/pm' 'level="asInvoker"' \
  '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' 'e2011457-1546-43c5-a5fe-008deee3d3f0'; do
  grep -qF "$want" <<<"$manifest" || fail "the manifest lacks $want"
done
case $(x86_64-w64-mingw32-objdump -f "$scr" | sed -n 's/.*file format //p') in
  pei-x86-64) arch=amd64 ;;
  pei-i386) arch=x86 ;;
  *) fail "neither a 64-bit nor a 32-bit Windows program" ;;
esac
grep -qF "processorArchitecture=\"$arch\"" <<<"$manifest" ||
  fail "the manifest does not name $arch: $(grep -o 'processorArchitecture="[^"]*"' <<<"$manifest")"
pass "the manifest: per-monitor DPI, Vista to Windows 10/11, asInvoker, $arch"

version=$(sed -n 's/^project(Vortex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
wide=$(strings -el -n 3 "$scr")
for pair in "ProductName Vortex" "ProductVersion $version" "FileVersion $version"; do
  grep -A1 -x "${pair%% *}" <<<"$wide" | tail -n1 | grep -qx "${pair#* }" ||
    fail "version resource: ${pair%% *} is not ${pair#* }"
done
grep -A1 -x LegalCopyright <<<"$wide" | tail -n1 | grep -q 'Vortex' || fail "no copyright line"
# The fixed part (VS_FIXEDFILEINFO, after its signature 0xFEEF04BD): the file version
# as the four numbers Explorer shows, the release's patch number among them.
fixed=$(od -An -tx1 -v "$scr" | tr -d ' \n' | grep -o 'bd04effe.\{40\}' | head -n1)
[ -n "$fixed" ] || fail "no fixed file version"
le32() { echo $((16#${1:6:2}${1:4:2}${1:2:2}${1:0:2})); }
ms=$(le32 "${fixed:16:8}") ls=$(le32 "${fixed:24:8}")
IFS=. read -r major minor patch <<<"$version"
[ "$((ms >> 16)).$((ms & 0xffff)).$((ls >> 16)).$((ls & 0xffff))" = "$major.$minor.${patch:-0}.0" ] ||
  fail "the fixed file version is $((ms >> 16)).$((ms & 0xffff)).$((ls >> 16)).$((ls & 0xffff)) for $version"
pass "the version resource: Vortex $version, in the fixed file version too, with its copyright line"

# String 1 lives in the first block of the string table, 16 counted UTF-16 strings:
# string 0 empty (a count of 0), then 6 and "Vortex". objdump gives the block's
# address relative to the image base.
leaf=$(x86_64-w64-mingw32-objdump -p "$scr" |
  sed -n '/The .rsrc Resource Directory section/,$p' |
  sed -n '/^0[0-9a-f]*   Entry: ID: 0x000006,/,/Leaf:/s/.*Leaf: Addr: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$leaf" ] || fail "no string table block"
base=0x$(x86_64-w64-mingw32-objdump -p "$scr" | sed -n 's/^ImageBase\s*\([0-9a-f]*\)/\1/p')
start=$((base + leaf))
bytes=$(x86_64-w64-mingw32-objdump -s -j .rsrc --start-address=$start --stop-address=$((start + 16)) \
  "$scr" | sed -n 's/^ [0-9a-f]* \(\([0-9a-f]\{8\} \)\{1,4\}\).*/\1/p' | tr -d ' \n')
# 0, 6, "Vortex" in little-endian UTF-16.
[ "$bytes" = "0000060056006f007200740065007800" ] ||
  fail "string 1 is not \"Vortex\": $bytes"
pass "string 1 is \"Vortex\", the name the Screen Saver list shows"
