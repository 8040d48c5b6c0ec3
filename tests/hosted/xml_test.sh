#!/usr/bin/env bash
# The xscreensaver settings file parses, and every command line its controls can
# produce (each end of the slider and the spin box, each menu entry, the defaults,
# which xscreensaver leaves off the command line) is one vortex accepts: it keeps
# drawing rain into the window it is given, and never writes the settings file.
# xscreensaver ships no DTD to check against, so the check is the parse and the
# options.
#   xml_test.sh path/to/vortex [path/to/vortex.xml]
source "$(dirname "$0")/hosted_lib.sh"
XML=${2:-$(dirname "$0")/../../packaging/vortex.xml}

xmllint --noout "$XML" || fail "$XML does not parse"
pass "$XML parses"

attribute() { xmllint --xpath "string($1)" "$XML"; }
[ "$(attribute '/screensaver/@name')" = vortex ] || fail "the screensaver is not named vortex"
COMMAND=$(attribute '//command/@arg')
[ "$COMMAND" = --root ] || fail "the command is \"$COMMAND\", not --root"
# A larger Speed is slower: the slider is inverted so that it reads slow to fast.
speed='//number[@id="speed"]'
[ "$(attribute "$speed/@type")" = slider ] &&
  [ "$(attribute "$speed/@convert")" = invert ] &&
  [ "$(attribute "$speed/@_low-label")" = Slow ] &&
  [ "$(attribute "$speed/@_high-label")" = Fast ] || fail "the speed slider does not read slow to fast"
faders='//number[@id="faders"]'
[ "$(attribute "$faders/@type")" = spinbutton ] || fail "faders is no spin box"
# The defaults are those of the settings file (6,1000,1000,1.24,5): xscreensaver
# leaves a default off the command line, so they must match vortex's own.
[ "$(attribute "$speed/@default")" = 6 ] && [ "$(attribute "$faders/@default")" = 5 ] ||
  fail "the defaults differ from vortex's own"
[ "$(attribute 'count(//select[@id="resolution"]/option[not(@arg-set)])')" = 1 ] &&
  [ "$(attribute 'count(//select[@id="resolution"]/option[contains(@arg-set, "1.24")])')" = 0 ] ||
  fail "the resolution menu's default entry is not 1.24 without an option"
pass "speed slider slow to fast, faders spin box, resolution menu, defaults as vortex's"

# The command lines: the slider, the spin box and the menu each at one end, then the
# other, then nothing (the defaults).
number_option() { local arg; arg=$(attribute "$1/@arg"); echo "${arg/\%/$(attribute "$1/@$2")}"; }
mapfile -t menu < <(xmllint --xpath '//select[@id="resolution"]/option/@arg-set' "$XML" |
  sed 's/^ *arg-set="\(.*\)"$/\1/')
[ ${#menu[@]} -eq 2 ] || fail "the resolution menu has ${#menu[@]} entries with options, 2 expected"
lines=(
  "$COMMAND $(number_option "$speed" low) ${menu[0]} $(number_option "$faders" low)"
  "$COMMAND $(number_option "$speed" high) ${menu[1]} $(number_option "$faders" high)"
  "$COMMAND"
)

start_host_window 640 480
export XSCREENSAVER_WINDOW=$HOST_WINDOW
for line in "${lines[@]}"; do
  # shellcheck disable=SC2086 # the line is split into words as xscreensaver does
  start_vortex $line
  sleep 1.5
  running "$VORTEX_PID" || fail "vortex $line: ended: $(stderr_of "$VORTEX_PID")"
  expect_window_rain "vortex $line" "$HOST_WINDOW" 0 0 640 480
  kill "$VORTEX_PID"
  wait_exit "$VORTEX_PID" 3
done
# Hosted mode only reads the settings file: a missing one stays missing, where a
# reader's recovery would have written the defaults.
[ ! -e "$SETTINGS_FILE" ] || fail "hosted mode touched the settings file $SETTINGS_FILE"
pass "the settings file was not written"
