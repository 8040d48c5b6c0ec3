#!/usr/bin/env bash
# The Debian package: cpack builds vortex_<version>_amd64.deb with its runtime
# dependencies; apt-get installs it; xscreensaver runs the installed program as
# "vortex --root" from its own folder; the installed vortex /C opens the dialog;
# apt-get removes it and leaves none of its files. Needs root: it installs on this
# machine.
#   package_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "${1:?usage: $0 BUILD_DIR}")
HERE=$(dirname "$0")
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

[ "$(id -u)" -eq 0 ] || fail "installing the package needs root"
(cd "$BUILD" && rm -f vortex_*.deb && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/vortex_*_amd64.deb)
[ "$(wc -l <<<"$DEB")" -eq 1 ] || fail "one package expected: $DEB"
VERSION=$(dpkg-deb -f "$DEB" Version)
[ "$(basename "$DEB")" = "vortex_${VERSION}_amd64.deb" ] || fail "package named $(basename "$DEB")"
depends=$(dpkg-deb -f "$DEB" Depends)
for library in libsdl2-2.0-0 libwayland-client0 libfltk1.3 libgif7 libpng16-16; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
pass "$(basename "$DEB") depends on SDL2, libwayland-client, FLTK, giflib and libpng: $depends"

FILES=(
  /usr/bin/vortex /usr/bin/vortex-render /usr/libexec/xscreensaver/vortex
  /usr/share/xscreensaver/config/vortex.xml /usr/share/man/man6/vortex.6
  /usr/share/applications/vortex-settings.desktop /usr/lib/vortex/vortex-dialog.so
)
installed=false
remove() {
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
man -w 6 vortex >/dev/null || fail "man 6 vortex finds no page"
desktop-file-validate /usr/share/applications/vortex-settings.desktop ||
  fail "the desktop entry is not valid"
[ "$(sed -n 's/^Exec=//p' /usr/share/applications/vortex-settings.desktop)" = "vortex /C" ] ||
  fail "the desktop entry does not open the dialog"
pass "installed with apt-get: ${FILES[*]}"

bash "$HERE/xscreensaver_test.sh" /usr/libexec/xscreensaver/vortex vortex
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
