#!/usr/bin/env bash
# Fuzzes what reads hostile input: the settings reader (on real files), the decimal
# reader, vortex-render's command line, hosted mode's (with XSCREENSAVER_WINDOW) and
# the ~/.xscreensaver editor,
# each under AddressSanitizer and UndefinedBehaviorSanitizer with libFuzzer, for
# SECONDS each (default 60).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   targets: settings_reader decimal render_options hosted_options xscreensaver_list
# BUILD_DIR (default build-fuzz) holds the build and the grown corpora; the seeds in
# fuzz/corpus/ are read, never written. Ends non-zero on the first finding, whose
# input libFuzzer saves in BUILD_DIR/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings_reader decimal render_options hosted_options xscreensaver_list)
build=${BUILD_DIR:-build-fuzz}
jobs=${JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORTEX_FUZZ=ON -DVORTEX_SANITIZE=ON -DVORTEX_DESKTOP=OFF -DVORTEX_TESTS=OFF \
  -DVORTEX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/fuzz-$target.log"
  echo "fuzzing $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
      "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: $target found a fault; the input is in $build/findings/" >&2
    exit 1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  units=$(ls "$corpus" | wc -l)
  echo "fuzz: $target clean: $execs runs, corpus of $units inputs"
done
