#!/usr/bin/env bash
# The web module's gzipped size against its budget, and the README's "about N KB of
# WebAssembly and M KB of JavaScript" against the figures scripts/build-web.sh wrote:
# each within half a KB (1000 bytes) of the build's.
#   size_check.sh GZIPPED_SIZES_FILE README
set -euo pipefail
sizes=${1:?usage: $0 GZIPPED_SIZES_FILE README}
readme=${2:?usage: $0 GZIPPED_SIZES_FILE README}
# What a first visit downloads of WebAssembly, gzipped.
wasm_budget=90000

wasm=$(awk '$1 == "wasm" { print $2 }' "$sizes")
js=$(awk '$1 == "js" { print $2 }' "$sizes")
[[ $wasm =~ ^[0-9]+$ && $js =~ ^[0-9]+$ ]] || { echo "FAIL no sizes in $sizes" >&2; exit 1; }
failed=0
if (( wasm >= wasm_budget )); then
  echo "FAIL vortex.wasm is $wasm bytes gzipped, over its budget of $wasm_budget" >&2
  failed=1
fi

# The README's sentence may break across lines.
said=$(tr '\n' ' ' < "$readme" | grep -oE 'about [0-9]+ KB of WebAssembly and [0-9]+ KB of JavaScript' || true)
if [ -z "$said" ]; then
  echo "FAIL the README gives no size of the module" >&2
  exit 1
fi
readme_wasm=$(echo "$said" | sed -E 's/about ([0-9]+) KB.*/\1/')
readme_js=$(echo "$said" | sed -E 's/.* and ([0-9]+) KB.*/\1/')
for pair in "WebAssembly $readme_wasm $wasm" "JavaScript $readme_js $js"; do
  read -r what kb bytes <<< "$pair"
  if (( kb * 1000 - bytes > 500 || bytes - kb * 1000 >= 500 )); then
    echo "FAIL the README says about $kb KB of $what; the build's is $bytes bytes" >&2
    failed=1
  fi
done
(( failed == 0 )) && echo "ok module sizes: $wasm bytes of wasm, $js of JavaScript (README: $readme_wasm KB, $readme_js KB)"
exit $failed
