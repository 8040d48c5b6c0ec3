#!/usr/bin/env bash
# Installs the Debian packages that Vortex needs to build, test and benchmark;
# --build-only installs just what building the program and its package needs,
# --with-bench adds what the CPU benchmark compares against. Packages already
# present are left alone, so a second run is quick.
set -euo pipefail

# What building the program and its Debian package needs, and nothing else.
program_build=(
  build-essential cmake ninja-build pkg-config file
  libsdl2-dev libfltk1.3-dev libgif-dev libpng-dev libx11-dev libxfixes-dev libxext-dev
  libwayland-dev libwayland-bin wayland-protocols libsystemd-dev
)
packages=(
  "${program_build[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick fonts-dejavu-core
  mingw-w64 wine wine64
  clang libclang-rt-14-dev
  xscreensaver xscreensaver-data xsecurelock libxml2-utils x11-xserver-utils desktop-file-utils
  xserver-xorg-core xserver-xorg-video-dummy xcvt
  sway swayidle grim wtype weston
  nsis zip unzip file icoutils lintian mate-screensaver dbus-x11
  mutter kwin-wayland dbus libglib2.0-bin gsettings-desktop-schemas python3-dbus python3-gi
  gnome-shell gnome-session-bin gjs
  pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good
  plasma-workspace powerdevil libkscreenlocker5 plasma-workspace-wayland layer-shell-qt
  emscripten chromium firefox-esr
  wine32:i386
)
case "${1:-}" in
  --with-bench) packages+=(xscreensaver-data-extra xscreensaver-data time) ;;
  --build-only) packages=("${program_build[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--build-only | --with-bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "installing: ${missing[*]}"
# 32-bit wine runs the 32-bit vortex.scr: it comes from Debian's i386 architecture.
if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
# Another apt (a second checkout installing at the same time) is waited for, not failed on.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
