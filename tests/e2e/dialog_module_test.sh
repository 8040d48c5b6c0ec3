#!/usr/bin/env bash
# The settings dialog's module is code that runs as the user who opens the dialog:
# it is loaded only from where vortex was built or installed, never from beside a
# copy of the program, and never when another user could have changed it or a
# folder above it. Each refusal is one line and status 1, and the planted module,
# which would leave a mark, never runs.
#   dialog_module_test.sh path/to/vortex
source "$(dirname "$0")/lib.sh"

# A module that leaves a mark when loaded, in place of the dialog.
cat >"$E2E_TMP/planted.c" <<'C'
#include <stdio.h>
__attribute__((constructor)) static void Planted(void) {
  FILE* mark = fopen(MARK, "w");
  if (mark) fclose(mark);
}
C
mark="$E2E_TMP/planted-ran"
cc -shared -fPIC -DMARK="\"$mark\"" -o "$E2E_TMP/planted.so" "$E2E_TMP/planted.c"

# Runs /C and expects a refusal matching $2; a dialog that opens anyway is killed.
#   expect_refused what pattern [env...] program
expect_refused() {
  local what=$1 pattern=$2
  shift 2
  rm -f "$mark"
  local status=0
  timeout 10 env "$@" /C 2>"$E2E_TMP/refused.err" || status=$?
  [ ! -e "$mark" ] || fail "$what: the planted module ran"
  [ "$status" -eq 1 ] && [ "$(wc -l <"$E2E_TMP/refused.err")" -eq 1 ] &&
    grep -qE "^vortex: the settings dialog cannot be opened: $pattern" "$E2E_TMP/refused.err" ||
    fail "$what: status $status, $(cat "$E2E_TMP/refused.err")"
  pass "$what: $(cat "$E2E_TMP/refused.err")"
}

# A copy of vortex in a world-writable sticky folder, a module planted beside it.
shared="$E2E_TMP/shared"
mkdir -p "$shared"
chmod 1777 "$shared"
cp "$VORTEX" "$shared/vortex"
cp "$E2E_TMP/planted.so" "$shared/vortex-dialog.so"
cp "$E2E_TMP/planted.so" "$E2E_TMP/vortex-dialog.so"  # and at ../lib/vortex, too
mkdir -p "$E2E_TMP/lib/vortex" && cp "$E2E_TMP/planted.so" "$E2E_TMP/lib/vortex/vortex-dialog.so"
# Where vortex or its package is installed, the copy opens that dialog instead (the
# installed module is trusted): only the planted module must never run.
installed=$(ls /usr/lib/*/vortex/vortex-dialog.so /usr/local/lib/*/vortex/vortex-dialog.so \
  2>/dev/null || true)
if [ -z "$installed" ]; then
  expect_refused "a copy beside a planted module" '.*vortex-dialog.so is missing$' "$shared/vortex"
else
  rm -f "$mark"
  timeout 5 "$shared/vortex" /C 2>/dev/null || true
  [ ! -e "$mark" ] || fail "a copy beside a planted module: the planted module ran"
  pass "a copy beside a planted module: the installed $installed opened instead"
fi

# Modules named for a test: refused when someone else could have changed them.
module_in() {  # folder [mode of the module] [owner of the module]
  mkdir -p "$1"
  cp "$E2E_TMP/planted.so" "$1/vortex-dialog.so"
  chmod "${2:-755}" "$1/vortex-dialog.so"
  [ -z "${3:-}" ] || chown "$3" "$1/vortex-dialog.so"
  echo "$1/vortex-dialog.so"
}
open_folder="$E2E_TMP/open"
mkdir -p "$open_folder" && chmod 777 "$open_folder"
expect_refused "a module in a folder anyone may write" "the folder $open_folder of the module may be written by others than its owner$" \
  VORTEX_DIALOG_MODULE="$(module_in "$open_folder")" "$VORTEX"
expect_refused "a module anyone may write" "the module .* may be written by others than its owner$" \
  VORTEX_DIALOG_MODULE="$(module_in "$E2E_TMP/m1" 666)" "$VORTEX"
expect_refused "a module its group may write" "the module .* may be written by others than its owner$" \
  VORTEX_DIALOG_MODULE="$(module_in "$E2E_TMP/m2" 775)" "$VORTEX"
if [ "$(id -u)" -eq 0 ]; then
  expect_refused "another user's module" "the module .* belongs to user 65534, neither root nor you$" \
    VORTEX_DIALOG_MODULE="$(module_in "$E2E_TMP/m3" 755 65534)" "$VORTEX"
  mkdir -p "$E2E_TMP/theirs" && chown 65534 "$E2E_TMP/theirs"
  expect_refused "a module in another user's folder" "the folder $E2E_TMP/theirs of the module belongs to user 65534" \
    VORTEX_DIALOG_MODULE="$(module_in "$E2E_TMP/theirs")" "$VORTEX"
fi
