#!/usr/bin/env bash
# Makes docs/xscreensaver-settings.png: xscreensaver's settings app with Vortex
# picked, its preview running and its settings open. Needs the package installed
# (tests/hosted/package_test.sh shows how) and root, for the daemon's user.
#   packaging/settings_screenshot.sh [OUT.png]
E2E_SIZE=1280x800
source "$(dirname "$0")/../tests/hosted/hosted_lib.sh" /usr/bin/vortex
OUT=$(realpath "${1:-$(dirname "$0")/../docs/xscreensaver-settings.png}")

make_host_home
cat >"$HOST_HOME/.xscreensaver" <<'END'
mode:		one
selected:	2
timeout:	0:10:00
lock:		False
splash:		False
programs:	\
		abstractile --root \n\
		binaryring --root \n\
		vortex --root \n\
		xmatrix --root \n\

END
chown "$HOST_USER:" "$HOST_HOME/.xscreensaver"
as_host_user xscreensaver -no-splash >/dev/null 2>&1 &
wait_for "as_host_user xscreensaver-command -time >/dev/null 2>&1" 20 || fail "no daemon"
as_host_user xscreensaver-settings >/dev/null 2>&1 &
wait_for "top_windows | grep -q '1280x.*+0+0'" 20 || fail "no settings app"
sleep 3
xdotool mousemove 983 630 click 1  # Settings...
wait_for "top_windows | grep -q '366x'" 10 || fail "no settings of Vortex"
# No window manager here: it opens beside the main window, off the screen.
xdotool windowmove "$(top_windows | grep '366x' | awk '{print $1}')" 880 120
sleep 3
screenshot "$E2E_TMP/screen.png"
convert "$E2E_TMP/screen.png" -crop 1280x746+0+0 +repage -strip "$OUT"
echo "wrote $OUT"
