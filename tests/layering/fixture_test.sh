#!/usr/bin/env bash
# The layer check against a small tree with three upward includes among fine ones
# (a subfolder reaching its own folder, a header from outside src/): it must name
# exactly those three and fail.
set -uo pipefail
here=$(dirname "$0")
output=$(bash "$here/../layering_test.sh" "$here")
status=$?
expected='core/ground.h includes forms/form.h: forms is not below core
platform/posix/lock.h includes platform/sdl/window.h: platform/sdl is not below platform/posix
platform/sdl/window.cpp includes platform/wayland/window.h: platform/wayland is not below platform/sdl'
found=$(grep ' includes ' <<<"$output" | sort)
if [[ $status -ne 1 || "$found" != "$expected" ]]; then
  echo "status $status, reported:"
  echo "$output"
  echo "expected status 1 and:"
  echo "$expected"
  exit 1
fi
echo "the three upward includes found, nothing else"
