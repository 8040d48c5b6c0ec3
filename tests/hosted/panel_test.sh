#!/usr/bin/env bash
# The real xscreensaver-settings panel with vortex.xml shows what runs. The settings
# file holds Speed 20, 1024 x 768 and 2 faders; the entry is a plain "vortex --root".
# For each row of CHOICES the panel's Settings dialog sets its three menus and saves
# (the first row keeps the file as it is), then the test checks the entry xscreensaver
# reads, and that the copy the daemon runs was started with exactly those options and
# really runs them: its steps a second (VORTEX_STATS), compared between the rows as
# ratios, and the resolution its picture is scaled from. Every menu left "as saved"
# runs the settings file's values. SHOTS keeps pictures of the dialog as each row
# chose it and of each row's rain.
# The panel reads its .xml files only from /usr/share/xscreensaver/config: the test
# runs in a mount namespace of its own where that folder holds this vortex.xml, so
# nothing outside changes.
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
mkdir -p "$HOST_HOME/bin" "$HOST_HOME/.config/vortex"
cp "$VORTEX" "$HOST_HOME/bin/vortex"
# What vortex /C saves: Speed 20, resolution factor 1.6 (1024 x 768), 2 faders.
printf '20,,,1.6,2\r\n' >"$HOST_HOME/.config/vortex/VortexS.txt"
cat >"$HOST_HOME/.xscreensaver" <<'END'
mode:		one
selected:	2
timeout:	0:10:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	\
		abstractile --root \n\
		binaryring --root \n\
		vortex --root \n\

END
chown -R "$HOST_USER:" "$HOST_HOME"
# The copies the daemon starts print their stats into its stderr.
as_user env VORTEX_STATS=1 xscreensaver -no-splash >/dev/null 2>"$E2E_TMP/daemon.err" &
wait_for "as_user xscreensaver-command -time >/dev/null 2>&1" 20 || fail "no daemon"
as_user xscreensaver-settings >/dev/null 2>&1 &
wait_for "top_windows | grep -q '1280x.*+0+0'" 20 || fail "no settings app"
sleep 3
screenshot "$E2E_TMP/main.png"

# Opens Vortex's Settings dialog from the main window.
open_dialog() {
  # Once the saver ran, the panel now and then drops the first click: a few tries.
  local tries=0
  until xdotool mousemove 983 630 sleep 0.3 click 1 &&  # Settings...
    wait_for "top_windows | grep 'Vortex Settings' | grep -qv ' 1280x'" 4; do
    tries=$((tries + 1))
    [ $tries -lt 3 ] || fail "no settings of Vortex"
  done
  # No window manager here: it opens beside the main window, off the screen.
  xdotool windowmove "$(top_windows | grep 'Vortex Settings' | grep -v ' 1280x' |
    awk '{print $1}')" 880 120
  sleep 2
}
# Moves menu $1 of MENUS by $2 entries with the wheel (negative: up), as a user does.
MENUS=("1040 181" "1070 223" "1040 265")  # Speed, Resolution, Faders
move_menu() {
  [ "$2" -ne 0 ] || return 0
  local button=5 steps=$2
  [ "$steps" -gt 0 ] || { button=4; steps=$((-steps)); }
  xdotool mousemove ${MENUS[$1]} sleep 0.3 click --repeat "$steps" --delay 120 "$button"
  sleep 0.5
}

open_dialog
screenshot "$E2E_TMP/dialog.png"
if [ -n "${SHOTS:-}" ]; then
  convert "$E2E_TMP/dialog.png" -crop 420x600+860+100 +repage "$SHOTS/panel-before.png"
  convert "$E2E_TMP/dialog.png" -crop 1280x746+0+0 +repage -strip "$SHOTS/settings-app.png"
fi
[ "${XML_ONLY_SHOT:-}" != 1 ] || exit 0


# The daemon's copy of vortex (the panel's preview runs one too, without the stats).
daemon_copy() {
  local pid
  for pid in $(hosted_copies); do
    [ "$(environment_of "$pid" VORTEX_STATS)" != 1 ] || echo "$pid"
  done
}

# Which logical width (640, 800 or 1024) the 1067 x 800 picture centred on the screen
# is scaled from: the nearest-pixel stretch repeats a column wherever two neighbours
# come from one canvas column, and exactly the true width's repeats all hold.
picture_width() {
  convert "$1" -crop 1067x800+106+0 +repage \( +clone -crop 1066x800+1+0 +repage \) \
    \( -clone 0 -crop 1066x800+0+0 +repage \) -delete 0 -compose difference -composite \
    -colorspace gray -threshold 0 -scale '1066x1!' -depth 16 txt:- |
    awk -F'[(,)]' 'NR > 1 { differs[NR - 1] = $4 + 0 > 0 }
      END { for (w = 640; w <= 1024; w += (w == 640 ? 160 : 224)) {
              pairs = broken = 0
              for (i = 1; i <= 1066; i++)
                if (int(i * w / 1067) == int((i - 1) * w / 1067)) { pairs++; broken += differs[i] }
              if (broken == 0) found = found " " w
            }
            print substr(found, 2) }'
}

# Steps a second of the daemon's copy: the mean of its stats lines after the first.
steps_of_run() {
  local seen=$1
  wait_for "[ \$(grep -c 'steps/s' '$E2E_TMP/daemon.err') -ge $((seen + 3)) ]" 15 ||
    fail "no stats from the running copy: $(tail -n 3 "$E2E_TMP/daemon.err")"
  grep 'steps/s' "$E2E_TMP/daemon.err" | tail -n +$((seen + 2)) | head -n 2 |
    awk '{ sum += $2 } END { printf "%.1f\n", sum / NR }'
}

# The rows: a name; the wheel moves of the three menus from the previous row; the
# entry that Save writes; the picture's logical width that runs.
CHOICES=(
  "saved-file     0  0  0 |vortex --root|1024"
  "default-values 6  2  6 |vortex --root --speed 6 --resolution 1.24 --faders 5|800"
  "others         6 -1 -2 |vortex --root --speed 12 --resolution 1 --faders 3|640"
  "as-saved     -12 -1 -4 |vortex --root|1024"
)
# Chooses one row in the panel and saves it (the first row keeps the file as it is),
# then checks the entry and the copy the daemon runs.
declare -A STEPS
check_row() {
  local moves want_entry want_width name speed_moves resolution_moves fader_moves
  local entry seen pid arguments width
  IFS='|' read -r moves want_entry want_width <<<"$1"
  read -r name speed_moves resolution_moves fader_moves <<<"$moves"
  if [ "$name" != saved-file ]; then
    [ -n "$(top_windows | grep 'Vortex Settings' | grep -v ' 1280x')" ] || open_dialog
    move_menu 0 "$speed_moves"
    move_menu 1 "$resolution_moves"
    move_menu 2 "$fader_moves"
    screenshot "$E2E_TMP/chosen-$name.png"
    [ -z "${SHOTS:-}" ] ||
      convert "$E2E_TMP/chosen-$name.png" -crop 420x600+860+100 +repage "$SHOTS/panel-$name.png"
    xdotool mousemove 1207 660 click 1  # Save
    wait_for "[ \"\$(\"$ENTRIES\" '$HOST_HOME/.xscreensaver' | grep '^vortex')\" = '$want_entry' ]" 10 ||
      true  # the check below says what was written
  fi
  # xscreensaver-settings wraps a long entry over two lines: read it as the daemon does.
  entry=$("$ENTRIES" "$HOST_HOME/.xscreensaver" | grep '^vortex')
  [ "$entry" = "$want_entry" ] || fail "$name: the entry is \"$entry\""

  seen=$(grep -c 'steps/s' "$E2E_TMP/daemon.err" || true)
  as_user xscreensaver-command -select 3 >/dev/null
  wait_for '[ -n "$(daemon_copy)" ]' 15 || fail "$name: selecting Vortex ran no vortex"
  pid=$(daemon_copy)
  arguments=$(tr '\0' '\n' <"/proc/$pid/cmdline" | tail -n +2 | paste -sd ' ')
  [ "vortex $arguments" = "$want_entry" ] || fail "$name: the daemon ran \"vortex $arguments\""
  STEPS[$name]=$(steps_of_run "$seen")
  screenshot "$E2E_TMP/run-$name.png"
  [ -z "${SHOTS:-}" ] || cp "$E2E_TMP/run-$name.png" "$SHOTS/run-$name.png"
  width=$(picture_width "$E2E_TMP/run-$name.png")
  [ "$width" = "$want_width" ] ||
    fail "$name: the picture is scaled from width \"$width\", not $want_width"
  pass "$name: the entry \"$entry\" runs as such, ${STEPS[$name]} steps/s, picture from width $width"
  as_user xscreensaver-command -deactivate >/dev/null
  wait_for '[ -z "$(daemon_copy)" ]' 10 || fail "$name: the copy did not end"
}

for row in "${CHOICES[@]}"; do check_row "$row"; done

# Steps a second fall as Speed rises (a step draws each head Speed times). A ratio
# within wide bounds: within the row's run the pace is the rain's own.
ratio_within() {
  awk -v a="${STEPS[$1]}" -v b="${STEPS[$2]}" -v low="$3" -v high="$4" \
    'BEGIN { r = a / b; printf "%.2f\n", r; exit !(r >= low && r <= high) }'
}
check_ratio() {
  local r
  r=$(ratio_within "$@") || fail "steps/s of $1 over $2 is $r, not within $3 .. $4"
  pass "steps/s of $1 over $2: $r (within $3 .. $4)"
}
check_ratio default-values saved-file 1.8 4      # Speed 6 over the file's Speed 20
check_ratio default-values others 1.2 2.5        # Speed 6 over Speed 12
check_ratio others saved-file 1.1 2.5            # Speed 12 over Speed 20
check_ratio as-saved saved-file 0.75 1.33        # the file's Speed 20 both times
as_user xscreensaver-command -exit >/dev/null 2>&1 || true
