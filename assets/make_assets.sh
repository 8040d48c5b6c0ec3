#!/usr/bin/env bash
# Makes the pictures in this folder: the loader's title banner, its five loading frames
# and its label, the settings dialog's background, vortex.scr's icon (and the same icon
# in the hicolor theme's sizes) and the installer's side and header pictures. The glyphs
# are our own, drawn by vortex-render; the text is DejaVu Sans Bold. Every picture but the
# icon is 24-bit RGB without alpha, and the same command makes the same files again
# (fixed seeds).
#
#   assets/make_assets.sh PATH/TO/vortex-render
#   ICON_SHEET=docs/icon-sizes.png assets/make_assets.sh ...   also shows the icon's sizes
#
# Needs ImageMagick (imagemagick) and fonts-dejavu-core.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PATH/TO/vortex-render" >&2
  exit 2
fi
render=$1
out=$(cd "$(dirname "$0")" && pwd)
# ImageMagick 6 itself: another `convert` earlier in PATH may stand in for it.
convert=/usr/bin/convert
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for need in "$render" "$convert" "$font"; do
  [ -e "$need" ] || { echo "$0: missing $need" >&2; exit 1; }
done

# 24-bit RGB, no alpha, and no time stamps, so an unchanged picture is an unchanged file.
final=(-strip -define 'png:exclude-chunks=date,time' -type TrueColor)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small linear congruential generator, so the scatter does not depend on the shell's
# own random numbers. Rand N leaves a number in 0..N-1 in $r.
seed=1
Rand() {
  seed=$(( (seed * 1103515245 + 12345) % 2147483648 ))
  r=$(( (seed / 65536) % $1 ))
}

# Glyphs and text share the rain's greens: a little more blue than red.
bright_green='rgb(10,255,30)'
deep_green='rgb(8,150,26)'
cell=13  # design units from one glyph row or column to the next, as in the rain

# Title banner, 410 x 58: dim glyph columns at the rain's pitch, some empty, each a
# trail that fades upwards; the name in large green letters on top.
seed=1987
cells=()
for (( column = 0; column * cell < 410; column++ )); do
  Rand 6; (( r == 0 )) && continue
  Rand 4; first=$(( r - 1 ))
  Rand 3; length=$(( r + 3 ))
  for (( row = first; row < first + length && row < 5; row++ )); do
    (( row < 0 )) && continue
    from_end=$(( first + length - 1 - row ))
    shade=$(( from_end <= 1 ? 7 : from_end == 2 ? 6 : 5 ))
    Rand 22
    cells+=(--cell "$(( r + 1 )),$(( column * cell )),$(( row * cell )),$shade")
  done
done
"$render" --factor 1 --size 410x58 "${cells[@]}" --out "$work/banner_glyphs.png"
"$convert" -size 410x58 xc:black -font "$font" -pointsize 46 -kerning 10 -gravity center \
  -fill white -annotate +5+1 VORTEX "$work/name_mask.png"
"$convert" -size 410x58 xc:black -font "$font" -pointsize 46 -kerning 10 -gravity center \
  -stroke white -strokewidth 6 -fill white -annotate +5+1 VORTEX -blur 0x1 "$work/halo_mask.png"
"$convert" "$work/banner_glyphs.png" \
  \( -size 410x58 xc:black \) "$work/halo_mask.png" -composite \
  \( -size 410x58 gradient:"$bright_green"-"$deep_green" \) "$work/name_mask.png" -composite \
  "${final[@]}" PNG24:"$out/title_banner.png"

# Loading frames, 222 x 62: LOADING in spaced white capitals in the upper half, a thin
# white outline across the whole width below it, and inside the outline bright glyph
# fragments: one cell or none in each of 14 slots along the bar, at a random height,
# cut by the outline's edges and by their neighbours' blanking.
seed=2001
"$convert" -size 222x62 xc:black -font "$font" -pointsize 18 -kerning 14 -gravity north \
  -fill white -annotate +7+8 LOADING \
  +antialias -fill none -stroke white -strokewidth 1 -draw 'rectangle 0,35 221,60' \
  -type TrueColor PNG24:"$work/loading_base.png"
for frame in 1 2 3 4 5; do
  cells=()
  for (( slot = 0; slot < 14; slot++ )); do
    Rand 5; (( r == 0 )) && continue
    Rand 8; x=$(( slot * 15 + r ))
    Rand 26; y=$(( r - 8 ))
    Rand 22
    cells+=(--cell "$(( r + 1 )),$x,$y,2")
  done
  "$render" --factor 1 --size 220x24 "${cells[@]}" --out "$work/fragments_$frame.png"
  "$convert" "$work/loading_base.png" "$work/fragments_$frame.png" -geometry +1+36 -composite \
    "${final[@]}" PNG24:"$out/loading_$frame.png"
done

# Label1, 142 x 13: one line in pure green, flush with the right edge because the label
# ends at the bottom-right corner of the screen.
"$convert" -size 142x13 xc:black -font "$font" -pointsize 10 -fill 'rgb(0,255,0)' \
  -gravity east -annotate +2+0 'Vortex digital rain' "${final[@]}" PNG24:"$out/label.png"

# Settings dialog background, 400 x 300: the rain itself after a while.
"$render" --seed 11 --size 400x300 --steps 450 --out "$work/rain.png"
"$convert" "$work/rain.png" "${final[@]}" PNG24:"$out/dialog_background.png"

# vortex.scr's icon, 16 to 256 pixels: one glyph on a dark rounded tile, so it shows on
# a light taskbar as on a dark one. Each size is drawn from the glyph's strokes at that
# size (a wider pen for the larger ones), never enlarged from a smaller picture; 32-bit
# colour, the corners outside the tile transparent.
# DrawTile SIZE OUT.png: the icon at one size.
DrawTile() {
  local size=$1 factor inset pen edge near far
  factor=$(awk "BEGIN { print $size * 0.74 / 13 }")
  inset=$(awk "BEGIN { print $size * 0.13 / $factor }")  # design units
  "$render" --factor "$factor" --size "${size}x$size" --cell "4,$inset,$inset,2" \
    --out "$work/glyph_$size.png"
  pen=$(( size / 48 ))  # extra pixels around each stroke
  (( pen > 0 )) && "$convert" "$work/glyph_$size.png" -morphology Dilate "Disk:$pen" \
    "$work/glyph_$size.png"
  edge=$(( size >= 64 ? size / 32 : 1 ))
  near=$(awk "BEGIN { print $edge / 2 }")
  far=$(awk "BEGIN { print $size - 1 - $edge / 2 }")
  "$convert" -size "${size}x$size" xc:none -fill 'rgb(2,12,5)' -stroke 'rgb(12,110,34)' \
    -strokewidth "$edge" \
    -draw "roundrectangle $near,$near $far,$far $(( size / 6 )),$(( size / 6 ))" \
    "$work/tile_$size.png"
  # The glyph lightens the tile; the tile's own alpha cuts the corners.
  "$convert" "$work/tile_$size.png" -alpha off "$work/glyph_$size.png" -compose lighten \
    -composite "$work/tile_$size.png" -compose copy_opacity -composite \
    -strip -define 'png:exclude-chunks=date,time' PNG32:"$2"
}
icons=()
for size in 16 20 24 32 40 48 64 256; do
  DrawTile "$size" "$work/icon_$size.png"
  icons+=("$work/icon_$size.png")
done
"$convert" "${icons[@]}" "$out/vortex.ico"
# The same icon for Linux desktops, in the hicolor theme's layout at its usual sizes: the
# shells show it for vortex.desktop, the run's windows.
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$out/hicolor/${size}x$size/apps"
  if [ -e "$work/icon_$size.png" ]; then
    cp "$work/icon_$size.png" "$out/hicolor/${size}x$size/apps/vortex.png"
  else
    DrawTile "$size" "$out/hicolor/${size}x$size/apps/vortex.png"
  fi
done
# The sizes side by side, on a light and on a dark taskbar colour, for the docs.
if [ -n "${ICON_SHEET:-}" ]; then
  for background in 'rgb(243,243,243)' 'rgb(32,32,32)'; do
    "$convert" -background "$background" -bordercolor "$background" "${icons[@]}" -border 4 \
      -gravity south +append -border 4 \
      "$work/sheet_$background.png"
  done
  "$convert" "$work/sheet_rgb(243,243,243).png" "$work/sheet_rgb(32,32,32).png" -append \
    "${final[@]}" PNG24:"$ICON_SHEET"
fi

# The installer's pictures, 24-bit BMP as its pages take them: the side of its last
# page, 164 x 314, the rain dimmed under the icon; the header's, 150 x 57, the rain
# dimmed under the name.
"$render" --seed 11 --size 164x314 --steps 450 --out "$work/side_rain.png"
DrawTile 96 "$work/side_tile.png"
"$convert" "$work/side_rain.png" -fill black -colorize 45% "$work/side_tile.png" \
  -geometry +34+28 -composite -strip -type TrueColor BMP3:"$out/installer_side.bmp"
"$render" --seed 5 --size 150x57 --steps 450 --out "$work/header_rain.png"
"$convert" -size 150x57 xc:black -font "$font" -pointsize 24 -kerning 3 -gravity center \
  -fill white -annotate +0+1 VORTEX "$work/header_mask.png"
"$convert" "$work/header_rain.png" -fill black -colorize 55% \
  \( -size 150x57 gradient:"$bright_green"-"$deep_green" \) "$work/header_mask.png" -composite \
  -strip -type TrueColor BMP3:"$out/installer_header.bmp"

echo "made title_banner.png, loading_1.png to loading_5.png, label.png, dialog_background.png, vortex.ico, hicolor/ and the installer's BMPs in $out"
