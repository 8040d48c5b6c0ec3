#!/usr/bin/env bash
# The real xscreensaver-settings panel with vortex.xml: its Settings dialog for a
# plain "vortex --root" (SHOTS keeps a picture: every menu "as saved in Vortex
# Settings", which is what runs); each menu set to vortex's own default (Speed 6, 800 x 600, 5 faders) and saved
# writes every option, and the daemon runs vortex with them.
# The panel reads its .xml files only from /usr/share/xscreensaver/config: the test
# runs in a mount namespace of its own where that folder holds this vortex.xml, so
# nothing outside changes. With SHOTS set, the screenshots are kept there.
#   panel_test.sh path/to/vortex path/to/xscreensaver_entries [path/to/vortex.xml]
if [ -z "${PANEL_NAMESPACE:-}" ]; then
  exec unshare -m env PANEL_NAMESPACE=1 bash "$0" "$@"
fi
E2E_SIZE=1280x800
source "$(dirname "$0")/hosted_lib.sh"
ENTRIES=$(realpath "${2:?usage: $0 path/to/vortex path/to/xscreensaver_entries [vortex.xml]}")
XML=$(realpath "${3:-$(dirname "$0")/../../packaging/vortex.xml}")

CONFIG=$E2E_TMP/config-xml
mkdir "$CONFIG"
cp /usr/share/xscreensaver/config/*.xml "$CONFIG/"
cp "$XML" "$CONFIG/vortex.xml"
mount --bind "$CONFIG" /usr/share/xscreensaver/config

make_host_home
mkdir "$HOST_HOME/bin"
cp "$VORTEX" "$HOST_HOME/bin/vortex"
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

END
chown -R "$HOST_USER:" "$HOST_HOME"
as_user xscreensaver -no-splash >/dev/null 2>&1 &
wait_for "as_user xscreensaver-command -time >/dev/null 2>&1" 20 || fail "no daemon"
as_user xscreensaver-settings >/dev/null 2>&1 &
wait_for "top_windows | grep -q '1280x.*+0+0'" 20 || fail "no settings app"
sleep 3
screenshot "$E2E_TMP/main.png"
xdotool mousemove 983 630 click 1  # Settings...
wait_for "top_windows | grep 'Vortex Settings' | grep -qv ' 1280x'" 10 || fail "no settings of Vortex"
# No window manager here: it opens beside the main window, off the screen.
DIALOG=$(top_windows | grep 'Vortex Settings' | grep -v ' 1280x' | awk '{print $1}')
xdotool windowmove "$DIALOG" 880 120
sleep 2
screenshot "$E2E_TMP/dialog.png"
if [ -n "${SHOTS:-}" ]; then
  convert "$E2E_TMP/dialog.png" -crop 420x600+860+100 +repage "$SHOTS/panel-before.png"
  convert "$E2E_TMP/dialog.png" -crop 1280x746+0+0 +repage -strip "$SHOTS/settings-app.png"
fi
[ "${XML_ONLY_SHOT:-}" != 1 ] || exit 0

# Each menu to vortex's own default, a wheel step an entry: Speed 6, 800 x 600, 5
# faders; then Save.
choose() { xdotool mousemove "$1" "$2" sleep 0.3 click --repeat "$3" --delay 150 5; sleep 0.5; }
choose 1040 181 6
choose 1070 223 2
choose 1040 265 6
screenshot "$E2E_TMP/chosen.png"
[ -z "${SHOTS:-}" ] || convert "$E2E_TMP/chosen.png" -crop 420x600+860+100 +repage "$SHOTS/panel-after.png"
xdotool mousemove 1207 660 click 1
wait_for "grep -q 'vortex --root --speed' '$HOST_HOME/.xscreensaver'" 10 ||
  fail "Save wrote no options: $(grep vortex "$HOST_HOME/.xscreensaver")"
# xscreensaver-settings wraps a long entry over two lines: read it as the daemon does.
entry=$("$ENTRIES" "$HOST_HOME/.xscreensaver" | grep '^vortex')
[ "$entry" = "vortex --root --speed 6 --resolution 1.24 --faders 5" ] ||
  fail "the entry is \"$entry\""
pass "Speed 6, 800 x 600 and 5 faders chosen and saved: \"$entry\""

# The daemon runs what the panel saved.
as_user xscreensaver-command -select 3 >/dev/null
wait_for '[ "$(count_copies)" -ge 1 ]' 15 || fail "selecting Vortex ran no vortex"
for pid in $(hosted_copies); do
  arguments=$(tr '\0' ' ' <"/proc/$pid/cmdline")
  [[ "$arguments" == *"--root --speed 6 --resolution 1.24 --faders 5 "* ]] ||
    fail "the daemon ran \"$arguments\""
done
pass "the daemon runs vortex with the saved options"
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
