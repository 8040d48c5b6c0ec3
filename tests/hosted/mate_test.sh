#!/usr/bin/env bash
# mate-screensaver, Debian's, on two monitors side by side (Xorg's dummy driver), in a session of its own
# (a D-Bus session bus, dconf for its settings): Vortex is in its list of themes
# (the preferences select it by the id of its theme entry), the preview of the
# preferences runs it in the preview's window, and activating runs one copy per
# monitor, each drawing green rain into mate-screensaver's window, all gone after
# deactivation. Needs the package installed.
#   mate_test.sh /usr/bin/vortex
# Two monitors that GTK sees: RandR outputs of Xorg's dummy driver (the monitors
# Xvfb can be told of have no outputs, and GTK leaves those out).
E2E_MONITORS=1024x768+1024x768
source "$(dirname "$0")/hosted_lib.sh"
make_host_home

# mate-screensaver runs only programs in its own folder and xscreensaver's: the
# installed package's entry and link, nothing of a build tree.
ENTRY=/usr/share/applications/screensavers/vortex.desktop
[ -e "$ENTRY" ] && [ "$(realpath "$VORTEX")" = /usr/bin/vortex ] ||
  fail "mate-screensaver runs only the installed package: install it (package_test.sh)"
DATA_DIRS=/usr/local/share:/usr/share

# The session: a bus of its own, and every command of it as the host user.
BUS=$(as_host_user dbus-daemon --session --fork --print-address=1 --print-pid=1)
BUS_PID=$(sed -n 2p <<<"$BUS")
BUS=$(head -n1 <<<"$BUS")
HOSTED_CLEANUP_PIDS=("$BUS_PID")
in_session() {
  as_host_user env DBUS_SESSION_BUS_ADDRESS="$BUS" XDG_DATA_DIRS="$DATA_DIRS" \
    XDG_CURRENT_DESKTOP=MATE "$@"
}
session_cleanup() {
  kill "${HOSTED_CLEANUP_PIDS[@]}" 2>/dev/null || true
  hosted_cleanup
}
trap session_cleanup EXIT

in_session gsettings set org.mate.screensaver mode single
in_session gsettings set org.mate.screensaver themes "['screensavers-vortex']"
in_session gsettings set org.mate.screensaver lock-enabled false
in_session gsettings set org.mate.screensaver idle-activation-enabled false
[ "$(in_session gsettings get org.mate.screensaver themes)" = "['screensavers-vortex']" ] ||
  fail "the theme setting did not stick"

# The preferences open with the selected theme in their list and its preview running.
in_session mate-screensaver-preferences >"$E2E_TMP/preferences.out" 2>&1 &
wait_for '[ "$(count_copies)" -eq 1 ]' 20 ||
  fail "$(count_copies) copies for the preview, 1 expected: $(cat "$E2E_TMP/preferences.out")"
preview=$(hosted_copies)
[[ "$(tr '\0' ' ' <"/proc/$preview/cmdline")" == *"vortex --root "* ]] ||
  fail "the preview runs $(tr '\0' ' ' <"/proc/$preview/cmdline")"
window=$(environment_of "$preview" XSCREENSAVER_WINDOW)
[ -n "$window" ] || fail "the preview gives no XSCREENSAVER_WINDOW"
size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
width=${size%x*}
height=${size#*x}
[ "$width" -lt 1024 ] || fail "the preview window is $size, no preview"
wait_for "window_shows_green $window $width $height" 10 || fail "no rain in the preview ($size)"
expect_window_rain "the preview ($size)" "$window" 0 0 "$width" "$height"
# Their Close button, bottom right, as a user closes them.
preferences=$(xdotool search --name '^Screensaver Preferences$' | head -n1)
read -r width height < <(xwininfo -id "$preferences" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
xdotool mousemove --window "$preferences" $((width - 50)) $((height - 25)) click 1
wait_for '[ -z "$(xdotool search --name "^Screensaver Preferences$")" ]' 5 ||
  fail "the preferences did not close"
wait_for '[ "$(count_copies)" -eq 0 ]' 5 || fail "the preview still runs after the preferences closed"
pass "mate-screensaver-preferences lists Vortex and its preview runs vortex --root"

in_session mate-screensaver --no-daemon >"$E2E_TMP/daemon.out" 2>&1 &
HOSTED_CLEANUP_PIDS+=($!)
wait_for "in_session mate-screensaver-command --query >/dev/null 2>&1" 20 ||
  fail "mate-screensaver did not start: $(cat "$E2E_TMP/daemon.out")"
in_session mate-screensaver-command --activate >/dev/null
wait_for '[ "$(count_copies)" -eq 2 ]' 15 ||
  fail "$(count_copies) copies after --activate, 2 expected: $(tail -n 5 "$E2E_TMP/daemon.out")"
windows=""
for pid in $(hosted_copies); do
  windows+="$(environment_of "$pid" XSCREENSAVER_WINDOW) "
done
[ "$(tr ' ' '\n' <<<"$windows" | sort -u | grep -c .)" -eq 2 ] ||
  fail "the copies do not draw into two windows: $windows"
pass "activating runs one copy per monitor, each into its own window: $windows"
sleep 1
screenshot "$E2E_TMP/a.png"
sleep 1
screenshot "$E2E_TMP/b.png"
expect_rain "left monitor" "$E2E_TMP/a.png" "$E2E_TMP/b.png" 0 0 1024 768
expect_rain "right monitor" "$E2E_TMP/a.png" "$E2E_TMP/b.png" 1024 0 1024 768

in_session mate-screensaver-command --deactivate >/dev/null
wait_for '[ "$(count_copies)" -eq 0 ]' 5 || fail "$(count_copies) copies 5 s after --deactivate"
pass "every copy ends when mate-screensaver deactivates"
