#!/usr/bin/env bash
# Fails when a folder of src/ includes a folder above it. The floors, top to bottom:
#   main startup render forms rain glyphs settings platform canvas core
# and inside platform/: the backends and the idle watcher on posix/, posix/ on
# desktop/ and headless/, all of them on platform/'s own headers. Backends never
# include one another, except the idle watcher, which listens on Wayland's connection.
# The one exception: a dialog view (fltk/, win32/) binds the controls of SetupForm.
#   layering_test.sh [SRC_DIR]     (default: the src/ beside this folder)
set -uo pipefail
src=${1:-"$(dirname "$0")/../src"}

# The floor of a folder of src/ ("platform/sdl", "canvas/assets"), as a number that
# grows downwards; platform's subfolders get a fraction of their own.
floor_of() {
  case "$1" in
    main | main/*) echo 100 ;;
    startup | startup/*) echo 200 ;;
    render | render/*) echo 300 ;;
    forms | forms/*) echo 400 ;;
    rain | rain/*) echo 500 ;;
    glyphs | glyphs/*) echo 600 ;;
    settings | settings/*) echo 700 ;;
    platform/idle | platform/idle/*) echo 800 ;;
    platform/sdl* | platform/wayland* | platform/fltk* | platform/win32* | platform/web*) echo 810 ;;
    platform/posix | platform/posix/*) echo 820 ;;
    platform/desktop* | platform/headless*) echo 830 ;;
    platform) echo 840 ;;
    canvas | canvas/*) echo 900 ;;
    core | core/*) echo 1000 ;;
    *) echo unknown ;;
  esac
}

# A folder's own subfolders (canvas/assets) are on its floor; platform's are not.

# Allowed although upward: "file|included header", with the reason above.
exceptions=(
  # The dialog views bind the controls of SetupForm.
  "platform/fltk/setup_view.cpp|forms/setup_form.h"
  "platform/win32/setup_view.cpp|forms/setup_form.h"
)

is_exception() {
  local pair
  for pair in "${exceptions[@]}"; do
    [[ "$pair" == "$1|$2" ]] && return 0
  done
  return 1
}

failures=0
checked=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  folder=$(dirname "$rel")
  own=$(floor_of "$folder")
  if [[ "$own" == unknown ]]; then
    echo "not in the layer list: $rel"
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r header; do
    # Generated protocol headers and the like come from outside src/.
    [[ "$header" == */* ]] || continue
    target=$(dirname "$header")
    [[ "$target" == "$folder" ]] && continue
    theirs=$(floor_of "$target")
    checked=$((checked + 1))
    if [[ "$theirs" == unknown ]]; then
      echo "$rel includes $header, which is in no folder of src/"
      failures=$((failures + 1))
    elif ((theirs < own)) || { ((theirs == own)) && [[ ${folder%%/*} == platform ]]; } &&
      ! is_exception "$rel" "$header"; then
      echo "$rel includes $header: $target is not below $folder"
      failures=$((failures + 1))
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0)

if ((checked == 0)); then
  echo "no include between folders found under $src"
  exit 1
fi
if ((failures > 0)); then
  echo "$failures include(s) against the layers"
  exit 1
fi
echo "layers kept: $checked includes between folders, none upwards"
