#!/usr/bin/env bash
# Builds Vortex and passes every test: the unit and integration tests (built with Ninja,
# and once more with CMake's default generator), a build without the optional parts, the
# end-to-end tests under Xvfb and under a headless sway, the web page in node and a
# headless Chromium and Firefox, hosted mode under
# xscreensaver and xsecurelock, the Debian package installed and removed, vortex.scr
# cross-built (64- and 32-bit) and tried under wine, the unit and end-to-end tests
# again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short fuzzing of what reads hostile input.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The same from a clean folder with CMake's default generator (make), as packaging tools
# build: the program and its tests (no benchmarks, no optimizer, to keep it short), so
# that no target leans on an order only Ninja gives; its headless tests run again.
rm -rf build-make
cmake -S . -B build-make -DCMAKE_BUILD_TYPE=Debug -DVORTEX_BENCH=OFF
cmake --build build-make -j "$jobs"
ctest --test-dir build-make --output-on-failure -j "$jobs" -LE e2e

# A build without the optional parts (Wayland, libsystemd, FLTK), vortex alone: what
# its configure step says, and what the reduced vortex does and refuses under Xvfb.
rm -rf build-reduced
cmake -S . -B build-reduced -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTEX_WAYLAND=OFF \
  -DVORTEX_SYSTEMD=OFF -DVORTEX_DIALOG=OFF -DVORTEX_TESTS=OFF -DVORTEX_BENCH=OFF
cmake --build build-reduced --target vortex -j "$jobs"
timeout 180 bash tests/reduced/reduced_build_test.sh build-reduced

# The web page: built with emscripten, its size against the README, the core's unit
# tests in node, the page in a headless Chromium and a headless Firefox served from
# 127.0.0.1 (its frame against vortex-render's).
bash scripts/build-web.sh
timeout 600 bash tests/web/web_test.sh build-web build/vortex-render

# vortex on a headless sway, run as an unprivileged user: layer-shell surfaces, an
# output at scale 2, xdg-shell toplevels; outputs at fractional scales; the pointer
# across outputs laid out around one another; on a headless weston (its screenshot,
# an output of scale 1000); started by swayidle and by its own watcher.
for case in layer scale2 xdg; do
  timeout 180 bash tests/wayland/sway_test.sh "$case" build/vortex build/tests/virtual_pointer
done
timeout 180 bash tests/wayland/fractional_test.sh build/vortex build/tests/virtual_pointer
timeout 120 bash tests/wayland/layout_test.sh build/vortex build/tests/virtual_pointer
timeout 120 bash tests/wayland/weston_test.sh build/vortex build/tests/virtual_pointer
timeout 120 bash tests/wayland/swayidle_test.sh build/vortex build/tests/virtual_pointer
# The idle watcher there (KDE's idle protocol), and an idle inhibitor holding it off.
timeout 120 bash tests/wayland/idle_test.sh build/vortex build/tests/virtual_pointer \
  build/tests/idle_inhibitor
# Under KWin in a Plasma session of KDE's own services (KWin, powerdevil): an
# org.freedesktop.ScreenSaver inhibition keeps runs away, KDE's lock ends one. It runs
# before the bare KWin below: after that one, its X11 part got no run (cause unknown).
timeout 180 bash tests/wayland/plasma_test.sh build/vortex build/tests/virtual_pointer
# Under KWin alone (ext-idle-notify-v1), on its X11-windowed backend in an Xvfb.
timeout 150 bash tests/wayland/kwin_idle_test.sh build/vortex build/tests/virtual_pointer \
  build/tests/idle_inhibitor
# GNOME's idleness from a headless mutter on a session bus of its own: the idle source
# alone, then vortex --on-idle starting runs.
timeout 120 bash tests/idle/gnome_idle_test.sh build/vortex build/tests/virtual_pointer \
  build/tests/gnome_idle_probe
timeout 150 bash tests/idle/gnome_watcher_test.sh build/vortex build/tests/virtual_pointer
# The real GNOME Shell, headless, started by gnome-session with gnome-settings-daemon:
# one login shared by all its cases (about a minute).
timeout 300 bash tests/idle/gnome_shell_test.sh build/vortex build/tests/virtual_pointer
# The watcher's lock and what it takes from the bus, against a stand-in IdleMonitor on
# a bus of its own: refusals without the lock, WatchFired of others, a monitor that
# leaves and comes back or never answers (about 10 s).
timeout 120 bash tests/idle/bus_watcher_test.sh build/vortex build/tests/fake_idle_monitor \
  build/tests/gnome_idle_probe

# Hosted mode under the real xscreensaver and xsecurelock, the xscreensaver helper
# and the settings hosted mode shares with the dialog, the idle watcher on X11 (and
# its refusal beside xscreensaver); then the Debian package
# built, installed, run by xscreensaver and removed.
for hosted in xscreensaver xscreensaver_list xsecurelock xml window settings idle; do
  timeout 120 bash "tests/hosted/${hosted}_test.sh" build/vortex
done
# Two monitors under xscreensaver: a rain of its own on each.
timeout 120 bash tests/hosted/xscreensaver_monitors_test.sh build/vortex
# Every awkward ~/.xscreensaver read by vortex as the running daemon reads it.
timeout 180 bash tests/hosted/xscreensaver_file_test.sh build/vortex build/tests/xscreensaver_entries
# The real xscreensaver-settings panel: the settings file's values, Vortex's defaults and
# other values chosen and saved; the daemon's copy runs exactly them.
timeout 120 bash tests/hosted/panel_test.sh build/vortex build/tests/xscreensaver_entries
timeout 600 bash tests/hosted/package_test.sh build-package

# Both vortex.scr: 64-bit in build-windows/, 32-bit in build-windows32/, and the
# release in dist/ (the installer, the zip). The 32-bit one runs in a 32-bit prefix as
# on 32-bit Windows, and after the 64-bit one in a 64-bit prefix (WoW64), where both
# must find the same settings. The installer installs and uninstalls in both, in every
# order, into folders /D= names, across restarts and through its pages (about two
# minutes each, five under load).
bash scripts/make-dist.sh
bash tests/win/dist_test.sh
timeout 600 bash tests/win/installer_test.sh dist/vortex-*-setup.exe
WINEARCH=win32 timeout 600 bash tests/win/installer_test.sh dist/vortex-*-setup.exe
bash tests/win/resources_test.sh build-windows/vortex.scr
bash tests/win/resources_test.sh build-windows32/vortex.scr
timeout 300 bash tests/win/wine_test.sh build-windows/vortex.scr
timeout 300 bash tests/win/wine_dialog_test.sh build-windows/vortex.scr
timeout 300 bash tests/win/wine_user_test.sh build-windows/vortex.scr build-windows32/vortex.scr
timeout 300 bash tests/win/wine_monitors_test.sh build-windows/vortex.scr
timeout 300 bash tests/win/wine_display_off_test.sh build-windows/vortex.scr
WINEARCH=win32 timeout 300 bash tests/win/wine_test.sh build-windows32/vortex.scr
WINEARCH=win32 timeout 300 bash tests/win/wine_dialog_test.sh build-windows32/vortex.scr
WINEARCH=win32 timeout 300 bash tests/win/wine_display_off_test.sh build-windows32/vortex.scr

# The sanitizer build runs the headless tests and the end-to-end tests again, the
# desktop vortex built with the sanitizers (the toolkits' own libraries are not).
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORTEX_SANITIZE=ON \
  -DVORTEX_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Hostile input: a short run of each fuzz target (scripts/fuzz.sh SECONDS for longer).
BUILD_DIR=build-fuzz JOBS="$jobs" bash scripts/fuzz.sh 20
