#!/usr/bin/env bash
# The xscreensaver settings file parses; each of its menus (speed, resolution,
# faders) starts with an entry that passes no option (the value saved in Vortex
# Settings runs) and has one entry with its option for every value vortex takes,
# its own defaults among them, so that what the panel shows is what runs; and the
# command lines the menus produce are ones vortex accepts: it keeps drawing rain into
# the window it is given, and never writes the settings file. xscreensaver ships no
# DTD to check against, so the check is the parse and the options.
#   xml_test.sh path/to/vortex [path/to/vortex.xml]
source "$(dirname "$0")/hosted_lib.sh"
XML=${2:-$(dirname "$0")/../../packaging/vortex.xml}

xmllint --noout "$XML" || fail "$XML does not parse"
pass "$XML parses"

attribute() { xmllint --xpath "string($1)" "$XML"; }
[ "$(attribute '/screensaver/@name')" = vortex ] || fail "the screensaver is not named vortex"
COMMAND=$(attribute '//command/@arg')
[ "$COMMAND" = --root ] || fail "the command is \"$COMMAND\", not --root"
[ "$(attribute 'count(//number)')" = 0 ] ||
  fail "a number control: xscreensaver leaves its default off, so that value cannot be chosen"

# The arg-sets of a menu, one a line, after its first entry (which must have none).
menu() {
  [ "$(attribute "count(//select[@id=\"$1\"]/option[1]/@arg-set)")" = 0 ] ||
    fail "the $1 menu's first entry passes an option"
  [[ "$(attribute "//select[@id=\"$1\"]/option[1]/@_label")" == *"as saved in Vortex Settings" ]] ||
    fail "the $1 menu's first entry does not say it runs the saved value"
  xmllint --xpath "//select[@id=\"$1\"]/option[position() > 1]/@arg-set" "$XML" |
    sed 's/^ *arg-set="\(.*\)"$/\1/'
}
expect_menu() {
  local id=$1 option=$2
  shift 2
  diff <(menu "$id") <(for value in "$@"; do echo "$option $value"; done) >/dev/null ||
    fail "the $id menu does not offer $option ${*}: $(menu "$id" | tr '\n' ' ')"
}
expect_menu speed --speed $(seq 1 20)
expect_menu resolution --resolution 1 1.24 1.6
expect_menu faders --faders $(seq 0 6)
pass "speed 1..20, resolution 1, 1.24, 1.6, faders 0..6, each menu first \"as saved\""

# The command lines: everything as saved; each menu at one end, then at the other,
# then at vortex's own defaults.
lines=(
  "$COMMAND"
  "$COMMAND --speed 1 --resolution 1 --faders 0"
  "$COMMAND --speed 20 --resolution 1.6 --faders 6"
  "$COMMAND --speed 6 --resolution 1.24 --faders 5"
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
