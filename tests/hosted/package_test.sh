#!/usr/bin/env bash
# The Debian package: built without the tests and benchmarks, as the README says,
# cpack makes vortex_<version>_amd64.deb with its runtime dependencies; lintian
# finds no error or warning; every executable has Debian's hardening; apt-get
# installs it; xscreensaver runs the installed program as "vortex --root" from its
# own folder, and its helper lists it; mate-screensaver lists and runs its theme
# entry; xsecurelock runs its saver module; the installed vortex /C opens the
# dialog; apt-get removes it and leaves none of its files. Needs root: it installs on this machine.
#   package_test.sh BUILD_DIR     (a build folder of its own: it configures it)
set -euo pipefail
HERE=$(dirname "$0")
BUILD=$(realpath -m "${1:?usage: $0 BUILD_DIR}")
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

[ "$(id -u)" -eq 0 ] || fail "installing the package needs root"
cmake -S "$HERE/../.." -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORTEX_TESTS=OFF -DVORTEX_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" >/dev/null
(cd "$BUILD" && rm -f vortex_*.deb && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/vortex_*_amd64.deb)
[ "$(wc -l <<<"$DEB")" -eq 1 ] || fail "one package expected: $DEB"
VERSION=$(dpkg-deb -f "$DEB" Version)
[ "$(basename "$DEB")" = "vortex_${VERSION}_amd64.deb" ] || fail "package named $(basename "$DEB")"
depends=$(dpkg-deb -f "$DEB" Depends)
for library in libsdl2-2.0-0 libwayland-client0 libfltk1.3 libgif7 libpng16-16; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
# xmessage, which tells what the menu entries did.
[[ "$depends" == *x11-utils* ]] || fail "Depends lacks x11-utils: $depends"
pass "$(basename "$DEB") depends on SDL2, libwayland-client, FLTK, giflib, libpng and x11-utils: $depends"
recommends=$(dpkg-deb -f "$DEB" Recommends)
[[ "$recommends" == *libglib2.0-bin* ]] || fail "Recommends lacks libglib2.0-bin: $recommends"
pass "it recommends gsettings' libglib2.0-bin: $recommends"
dpkg-deb -f "$DEB" Description | grep -q mate-screensaver || fail "the description omits mate-screensaver"

# No error and no warning; the few notes lintian gives are shown.
lintian --fail-on error,warning --display-info "$DEB" >"$BUILD/lintian.out" 2>&1 ||
  fail "lintian: $(cat "$BUILD/lintian.out")"
grep -v '^running with root' "$BUILD/lintian.out" || true
pass "lintian finds no error and no warning"

# Debian's hardening, read from the ELF files as hardening-check reads them.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$DEB" "$unpacked"
for elf in "$unpacked"/usr/bin/vortex "$unpacked"/usr/bin/vortex-render \
  "$unpacked"/usr/lib/*/vortex/vortex-dialog.so; do
  name=${elf#"$unpacked"}
  headers=$(readelf -W --file-header --program-headers --dynamic "$elf")
  symbols=$(readelf -W --dyn-syms "$elf")
  [[ "$headers" == *"DYN ("* ]] || fail "$name is not position-independent"
  [[ "$headers" == *GNU_RELRO* ]] || fail "$name has no read-only relocations"
  grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$headers" || fail "$name is not bound at start-up"
  [[ "$symbols" == *__stack_chk_fail* ]] || fail "$name has no stack protector"
  if [[ "$name" == /usr/bin/* ]]; then
    # The module calls no function that fortifying checks; the programs do.
    grep -Eq '__[a-z0-9_]+_chk@' <<<"$symbols" || fail "$name calls no fortified function"
    [[ "$headers" == *"PIE"* || "$headers" == *"Shared object"* ]] || fail "$name is no PIE"
  fi
  if command -v hardening-check >/dev/null; then hardening-check "$elf" >/dev/null || fail "$name"; fi
done
pass "PIE, RELRO, BIND_NOW, stack protector and fortified calls in every executable"

FILES=(
  /usr/bin/vortex /usr/bin/vortex-render /usr/libexec/xscreensaver/vortex
  /usr/share/xscreensaver/config/vortex.xml /usr/share/man/man6/vortex.6.gz
  /usr/share/man/man1/vortex-render.1.gz
  /usr/share/applications/vortex-settings.desktop
  /usr/share/applications/vortex-xscreensaver.desktop
  /usr/share/applications/vortex-on-idle-enable.desktop
  /usr/share/applications/vortex-on-idle-disable.desktop
  /usr/share/applications/screensavers/vortex.desktop /usr/share/applications/vortex.desktop
  /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/vortex.png
  /usr/share/doc/vortex/copyright /usr/share/doc/vortex/changelog.gz
  /usr/share/doc/vortex/README.Debian /usr/libexec/xsecurelock/saver_vortex
  "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vortex/vortex-dialog.so"
)
installed=false
remove() {
  rm -rf "$unpacked"
  $installed && apt-get remove -y -qq -o DPkg::Lock::Timeout=120 vortex >/dev/null 2>&1 || true
}
trap remove EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=120 --no-install-recommends "$DEB" >/dev/null
installed=true
[ "$(dpkg-query -W -f '${Status} ${Version}' vortex)" = "install ok installed $VERSION" ] ||
  fail "vortex $VERSION is not installed"
for file in "${FILES[@]}"; do [ -e "$file" ] || fail "$file is missing"; done
[ "$(readlink -f /usr/libexec/xscreensaver/vortex)" = /usr/bin/vortex ] ||
  fail "/usr/libexec/xscreensaver/vortex is not the program"
man -w 6 vortex >/dev/null && man -w 1 vortex-render >/dev/null || fail "man finds no page"
for entry in /usr/share/applications/vortex*.desktop /usr/share/applications/screensavers/vortex.desktop; do
  desktop-file-validate --no-hints "$entry" || fail "$entry is not valid"
done
[ "$(sed -n 's/^Exec=//p' /usr/share/applications/vortex-settings.desktop)" = "vortex /C" ] ||
  fail "the desktop entry does not open the dialog"
[ "$(sed -n '1,/^\[Desktop Action/s/^Exec=//p' /usr/share/applications/vortex-xscreensaver.desktop)" \
  = 'sh -c "vortex --xscreensaver-add 2>&1 | fold -s -w 64 | xmessage -center -file -"' ] ||
  fail "the xscreensaver entry does not run the helper"
for action in enable disable; do
  grep -qx "Exec=sh -c \"vortex --on-idle-$action 2>&1 | fold -s -w 64 | xmessage -center -file -\"" \
    "/usr/share/applications/vortex-on-idle-$action.desktop" ||
    fail "the menu entry does not run vortex --on-idle-$action"
done
# README.Debian stays a few lines that name every way to start it and to take it out.
[ "$(wc -l </usr/share/doc/vortex/README.Debian)" -le 10 ] || fail "README.Debian is not a few lines"
for text in "vortex --xscreensaver-add" "vortex --xscreensaver-remove" "vortex --on-idle-enable" \
  "WAYLAND_DISPLAY" "VORTEX_BACKEND" "VORTEX_WAYLAND_SHELL" "swayidle" "MIT licence"; do
  grep -qF -- "$text" /usr/share/doc/vortex/README.Debian || fail "README.Debian does not say $text"
done
vortex --help | grep -q -- --xscreensaver-add || fail "vortex --help does not name the helper"
pass "installed with apt-get: ${FILES[*]}"

bash "$HERE/xscreensaver_test.sh" /usr/libexec/xscreensaver/vortex vortex
bash "$HERE/xscreensaver_list_test.sh" /usr/bin/vortex vortex
bash "$HERE/mate_test.sh" /usr/bin/vortex
bash "$HERE/xsecurelock_module_test.sh" /usr/bin/vortex
# The installed program finds its dialog module where the package put it.
bash "$HERE/../e2e/dialog_test.sh" /usr/bin/vortex
bash "$HERE/xml_test.sh" /usr/libexec/xscreensaver/vortex /usr/share/xscreensaver/config/vortex.xml

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 vortex >/dev/null
installed=false
if dpkg-query -W -f '${Status}' vortex 2>/dev/null | grep -q "ok installed"; then
  fail "vortex still installed"
fi
for file in "${FILES[@]}"; do [ ! -e "$file" ] && [ ! -L "$file" ] || fail "$file is left"; done
pass "apt-get remove leaves none of its files"
