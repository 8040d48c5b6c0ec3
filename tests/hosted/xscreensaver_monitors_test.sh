#!/usr/bin/env bash
# Two monitors (1024x768 and 1280x1024) under the real xscreensaver: the daemon starts
# one copy of vortex per monitor within milliseconds, and each draws a rain of its
# own. Three activations; in each, the two monitors' pictures, scaled to the canvas,
# share well under half of their green pixels (copies seeded alike share about 90 %).
#   xscreensaver_monitors_test.sh path/to/vortex
E2E_MONITORS=1024x768+1280x1024
source "$(dirname "$0")/hosted_lib.sh"

make_host_home
mkdir "$HOST_HOME/bin"
cp "$VORTEX" "$HOST_HOME/bin/vortex"
cat >"$HOST_HOME/.xscreensaver" <<'END'
mode:		one
selected:	0
fade:		False
lock:		False
programs:	vortex --root \n
END
chown -R "$HOST_USER:" "$HOST_HOME"
as_user xscreensaver -no-splash >"$E2E_TMP/daemon.out" 2>&1 &
wait_for "as_user xscreensaver-command -time >/dev/null 2>&1" 20 ||
  fail "the daemon did not start: $(cat "$E2E_TMP/daemon.out")"

# The rain's greens of one monitor, its picture scaled back to the 800x600 canvas (the
# 1280x1024 monitor shows it 1280x960, black above and below).
green_mask() {
  convert "$E2E_TMP/screen.png" -crop "$2" +repage -resize '800x600!' \
    -fx '(g > 0.39 && r < 0.24) ? 1 : 0' "$E2E_TMP/$1.png"
}
count() { convert "$@" -format '%[fx:int(mean * w * h + 0.5)]' info:; }

for activation in 1 2 3; do
  as_user xscreensaver-command -select 1 >/dev/null
  wait_for '[ "$(count_copies)" -eq 2 ]' 15 || fail "activation $activation: $(count_copies) copies"
  sleep 2
  screenshot "$E2E_TMP/screen.png"
  green_mask left 1024x768+0+0
  green_mask right 1280x960+1024+32
  left=$(count "$E2E_TMP/left.png")
  right=$(count "$E2E_TMP/right.png")
  both=$(count "$E2E_TMP/left.png" "$E2E_TMP/right.png" -compose multiply -composite)
  smaller=$((left < right ? left : right))
  [ "$smaller" -gt 500 ] || fail "activation $activation: little rain ($left and $right green pixels)"
  [ $((100 * both / smaller)) -lt 50 ] ||
    fail "activation $activation: the monitors share $both of $smaller green pixels"
  pass "activation $activation: the monitors share $both of $left and $right green pixels"
  as_user xscreensaver-command -deactivate >/dev/null
  wait_for '[ "$(count_copies)" -eq 0 ]' 10 || fail "vortex still runs after -deactivate"
  sleep 1
done
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
