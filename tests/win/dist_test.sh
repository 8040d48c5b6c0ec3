#!/usr/bin/env bash
# The Windows release that scripts/make-dist.sh made: the installer, the zip with the
# two vortex.scr (each the build of its bitness), a README.txt and the LICENSE.txt in
# Windows line ends, the README
# saying where the settings go, what SmartScreen shows and the licence, and SHA256SUMS.
# Usage: tests/win/dist_test.sh [dist folder, default dist]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(readlink -f "${1:-$root/dist}")
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

version=$(sed -n 's/^project(Vortex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
setup=vortex-$version-setup.exe zip=vortex-$version-windows.zip
[ "$(ls "$dist" | sort | tr '\n' ' ')" = "SHA256SUMS $setup $zip " ] ||
  fail "dist/ holds: $(ls "$dist" | tr '\n' ' ')"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')" = "$setup $zip " ] ||
  fail "SHA256SUMS names: $(cut -d' ' -f3 "$dist/SHA256SUMS")"
file -b "$dist/$setup" | grep -q '^PE32 executable (GUI)' || fail "the installer is no Windows program"
# Each release its own version, MAJOR.MINOR.PATCH, in the installer's name and its
# own version resource.
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the version $version has no patch number"
wide=$(strings -el -n 3 "$dist/$setup")
for key in FileVersion ProductVersion; do
  [ "$(grep -A1 -x "$key" <<<"$wide" | tail -n1)" = "$version" ] ||
    fail "the installer's $key is $(grep -A1 -x "$key" <<<"$wide" | tail -n1), not $version"
done
pass "dist/: the installer of $version (its name and its version resource), the zip, and SHA256SUMS that match them"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$dist/$zip" -d "$work"
top=$work/vortex-$version-windows
cmp -s "$top/64-bit/vortex.scr" "$root/build-windows/vortex.scr" || fail "64-bit\\vortex.scr is not the 64-bit build"
cmp -s "$top/32-bit/vortex.scr" "$root/build-windows32/vortex.scr" || fail "32-bit\\vortex.scr is not the 32-bit build"
[ "$(find "$top" -type f | wc -l)" -eq 4 ] || fail "the zip holds: $(cd "$work" && find . -type f)"
readme=$top/README.txt
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt lines do not end in CR LF"
for want in "$setup" VirtualStore SmartScreen 'Run anyway' Install 'MIT licence'; do
  grep -qF "$want" "$readme" || fail "README.txt does not mention $want"
done
title=$(sed -n '1s/\r$//p' "$readme")
underline=$(sed -n '2s/\r$//p' "$readme")
[[ "$underline" =~ ^=+$ && ${#underline} -eq ${#title} ]] ||
  fail "README.txt's title is underlined by ${#underline} characters for ${#title}"
diff <(tr -d '\r' <"$top/LICENSE.txt") "$root/LICENSE" >/dev/null &&
  [ "$(grep -c $'\r$' "$top/LICENSE.txt")" -eq "$(wc -l <"$top/LICENSE.txt")" ] ||
  fail "LICENSE.txt is not the LICENSE in CR LF lines"
pass "the zip: both vortex.scr, a README.txt and the LICENSE.txt for Notepad"
