#!/usr/bin/env bash
# --help, -h and --version of vortex and vortex-render print to stdout and end with
# status 0; a wrong option prints a short usage to stderr and ends with status 1.
# No display needed.
#   help_test.sh path/to/vortex     (vortex-render beside it)
set -euo pipefail
VORTEX=${1:?usage: $0 path/to/vortex}
RENDER=$(dirname "$VORTEX")/vortex-render
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# run PROGRAM ARGS...: status in STATUS, the streams in $TMP/out and $TMP/err.
run() {
  STATUS=0
  "$@" >"$TMP/out" 2>"$TMP/err" </dev/null || STATUS=$?
}

export XDG_CONFIG_HOME=$TMP/config
for option in --help -h; do
  run env -u DISPLAY "$VORTEX" "$option"
  [ "$STATUS" -eq 0 ] && [ ! -s "$TMP/err" ] || fail "vortex $option: status $STATUS, $(cat "$TMP/err")"
  for text in "/S" "/C" "/P" "-window-id ID" "above 0" "1.24 (800x600)" "0 to 6" \
    "$XDG_CONFIG_HOME/vortex/VortexS.txt" "--xscreensaver-add" "--xscreensaver-remove" \
    "VORTEX_BACKEND=x11|wayland" "VORTEX_WAYLAND_SHELL=xdg" "swayidle -w timeout 300 'vortex /S'" \
    "at most 1000000" "when its host ends it" "0 is the"; do
    grep -qF -- "$text" "$TMP/out" || fail "vortex $option does not say \"$text\""
  done
done
[ ! -e "$XDG_CONFIG_HOME" ] || fail "--help touched the settings folder"
pass "vortex --help and -h: modes, options, ranges, the settings file, the helper and Wayland"

run "$VORTEX" --version
[ "$STATUS" -eq 0 ] && grep -qxE 'vortex [0-9]+\.[0-9]+\.[0-9]+' "$TMP/out" || fail "vortex --version: $(cat "$TMP/out")"
run "$RENDER" --version
[ "$STATUS" -eq 0 ] && grep -qxE 'vortex-render [0-9]+\.[0-9]+\.[0-9]+' "$TMP/out" ||
  fail "vortex-render --version: $(cat "$TMP/out")"
pass "--version: $(cat "$TMP/out")"

run "$RENDER" --help
[ "$STATUS" -eq 0 ] && [ ! -s "$TMP/err" ] && grep -q -- "--steps N" "$TMP/out" &&
  grep -q -- "--cell G,X,Y,SHADE" "$TMP/out" || fail "vortex-render --help: status $STATUS"
pass "vortex-render --help"

for program in "$VORTEX" "$RENDER"; do
  run "$program" --bogus
  [ "$STATUS" -eq 1 ] && [ ! -s "$TMP/out" ] && grep -q "^usage:" "$TMP/err" &&
    [ "$(wc -l <"$TMP/err")" -le 6 ] ||
    fail "$(basename "$program") --bogus: status $STATUS, $(cat "$TMP/err")"
done
pass "a wrong option: a short usage on stderr, status 1"

# Each mistake named as what it is, in one line before the usage; the short usage
# names every way to start vortex.
while IFS='|' read -r program arguments said; do
  # shellcheck disable=SC2086 # the arguments are words
  run "${!program}" $arguments
  [ "$STATUS" -eq 1 ] && [ ! -s "$TMP/out" ] && grep -qF -- "$said" "$TMP/err" ||
    fail "$program $arguments: status $STATUS, $(cat "$TMP/err")"
done <<'END'
VORTEX|--help extra|--help takes no further arguments, not "extra"
VORTEX|--xscreensaver-add extra|--xscreensaver-add takes no further arguments
VORTEX|--version extra|--version takes no further arguments
RENDER|--steps 1 --out a.png --bogus|unknown option --bogus
RENDER|--steps 1 --out a.png extra|unexpected argument "extra"
END
run "$VORTEX" -root --bogus
for way in --xscreensaver-add --xscreensaver-remove --version /S; do
  grep -qF -- "$way" "$TMP/err" || fail "the short usage does not name $way"
done
pass "extra words, an unknown option and a stray word each said as what they are"
