#!/usr/bin/env bash
# vortex.scr's run mode under wine, on a private Xvfb and in a fresh wine prefix:
# - "/P 4711" ends at once with status 0, shows nothing and leaves the settings alone;
# - "/S" shows the loader (banner and loading bar at their places, cursor hidden),
#   writes the default settings file to C:\Windows\VortexS.txt, then the rain, scaled
#   to the wide screen with black margins, in exactly the glyphs' colours, moving, the
#   cursor hidden; a second copy ends at once; a key ends the run with status 0 and the
#   cursor is back; a move of 2 pixels keeps the run, a larger one ends it.
# Usage: tests/win/wine_test.sh path/to/vortex.scr
source "$(dirname "$0")/lib.sh"
start_wine

status=0
timeout 60 wine "$SCR" /P 4711 || status=$?
[ "$status" -eq 0 ] || fail "/P ended with status $status"
[ -z "$(scr_windows)" ] || fail "/P left a window"
[ ! -e "$SETTINGS_FILE" ] || fail "/P touched the settings file"
pass "/P ends at once with status 0 and touches nothing"

# The pointer over the middle, where the run's windows will be.
xdotool mousemove 640 360
start_scr /S
run=$SCR_PID
wait_for loader_shown 60 || fail "no loader window"
sleep 1
screenshot "$E2E_TMP/loader.png"
[ "$(cursor_state)" = hidden ] || fail "the cursor shows during the loader"
# Places on the logical screen, the channel read there and the brightest it may or
# must be: the green banner, the loading bar's white letters, black around them.
while read -r lx ly lw lh channel test limit what; do
  read -r x y w h < <(to_screen "$lx" "$ly" "$lw" "$lh")
  value=$(channel_max "$E2E_TMP/loader.png" "$channel" "$x" "$y" "$w" "$h")
  [ "$value" "$test" "$limit" ] || fail "loader: $what ($channel $value)"
done <<'PLACES'
192 142 410 58  G -ge 150 no green banner
288 200 222 62  R -ge 200 no loading bar
0   300 500 280 G -le 10  not black below the bar
0   0   180 130 G -le 10  not black left of the banner
PLACES
pass "the loader shows the banner and the loading bar at their places, the cursor hidden"
settings_are $'6,1000,1000,1.24,5\r\n' || fail "settings file: $(od -c "$SETTINGS_FILE")"
pass "the run wrote the default settings to C:\\Windows\\VortexS.txt"

wait_for rain_started 30 || fail "the rain did not start"
sleep 2
screenshot "$E2E_TMP/rain.png"
[ "$(cursor_state)" = hidden ] || fail "the cursor shows during the rain"
sleep 1
screenshot "$E2E_TMP/rain-later.png"
read -r sx sy sw sh < <(to_screen 0 0 800 600)
[ "$(channel_max "$E2E_TMP/rain.png" G 0 0 "$sx" "$SCREEN_HEIGHT")" -eq 0 ] ||
  fail "left margin not black"
[ "$(channel_max "$E2E_TMP/rain.png" G $((sx + sw)) 0 "$sx" "$SCREEN_HEIGHT")" -eq 0 ] ||
  fail "right margin not black"
[ "$(channel_max "$E2E_TMP/rain.png" G "$sx" "$sy" "$sw" "$sh")" -ge 150 ] || fail "no rain"
pass "the rain runs, scaled to the height, margins black, the cursor hidden"

# Every colour on the screen is one the glyph painter draws with: its Rgb(...) values.
allowed=$(grep -o 'Rgb([0-9, ]*)' "$WIN_TESTS/../../src/glyphs/draw_glyph.cpp" |
  tr -d 'Rgb() ' | sort -u)
[ "$(wc -l <<<"$allowed")" -ge 10 ] || fail "cannot read the glyph colours from draw_glyph.cpp"
seen=$(convert "$E2E_TMP/rain.png" -crop "${sw}x${sh}+${sx}+${sy}" +repage -unique-colors \
  -depth 8 txt:- | sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p' | sort -u)
stray=$(comm -23 <(echo "$seen") <(echo "$allowed"))
[ -z "$stray" ] || fail "colours the glyphs do not have: $(echo $stray | head -c 300)"
[ "$(comm -12 <(echo "$seen") <(echo "$allowed") | wc -l)" -ge 4 ] ||
  fail "the rain shows too few of the glyph colours: $(echo $seen)"
pass "the rain's colours are exactly the glyphs' ($(wc -l <<<"$seen") of them)"

changed=$(compare -metric AE "$E2E_TMP/rain.png" "$E2E_TMP/rain-later.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the rain did not move in a second ($changed)"
pass "the rain moves: $changed pixels changed in a second"

status=0
timeout 60 wine "$SCR" /S || status=$?
[ "$status" -eq 0 ] || fail "a second copy ended with status $status"
running "$run" || fail "the first copy ended"
pass "a second copy ends at once"

xdotool key shift
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
wait_for '! saver_shown' 10 || fail "the saver window stayed"
[ "$(cursor_state)" = visible ] || fail "the cursor stays hidden after the run"
pass "Shift ends the run with status 0, the cursor visible again"

# The pointer rests where the first moves go: the first event of the saver window
# only takes its place.
xdotool mousemove 300 300
start_scr /S
run=$SCR_PID
wait_for rain_started 60 || fail "the rain did not start"
sleep 1
xdotool mousemove 302 302
sleep 0.5
running "$run" || fail "a move of 2 pixels ended the run"
xdotool mousemove 400 400
wait_exit "$run" 10
[ "$EXIT_STATUS" -eq 0 ] || fail "the run ended with status $EXIT_STATUS: $(stderr_of "$run")"
pass "a small move keeps the run, a large one ends it with status 0"
