#!/usr/bin/env bash
# Builds everything and runs every test: the unit, page-script and end-to-end suites and the
# package check on the regular build, then the unit and page-script suites again under
# AddressSanitizer + UndefinedBehaviorSanitizer, the unit tests under ThreadSanitizer, and
# every fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The Debian package: installable, and its desktop entry opens the window.
bash scripts/check-package.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVAR_WITH_GTK=OFF \
  -DZELVAR_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|js'

# ThreadSanitizer: the unit tests again, for races between the main thread and the workers.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_WITH_GTK=OFF \
  -DZELVAR_SANITIZE=thread
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L unit

# Fuzzing: every libFuzzer target, bounded in time, over its seed corpus (README: longer runs).
# New inputs go to a scratch directory, never into the committed corpus.
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVAR_BUILD_FUZZ=ON -DZELVAR_WITH_GTK=OFF -DZELVAR_BUILD_TESTS=OFF \
  -DZELVAR_SANITIZE=address,undefined
cmake --build build-fuzz -j "$jobs"
fuzz_seconds=${ZELVAR_FUZZ_SECONDS:-30}
mkdir -p build-fuzz/artifacts
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  scratch=$(mktemp -d)
  echo "fuzz: $target for ${fuzz_seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=30 -rss_limit_mb=4096 \
      -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$scratch" "$corpus" \
      >"build-fuzz/fuzz-$target.log" 2>&1; then
    cat "build-fuzz/fuzz-$target.log"
    echo "fuzz: $target failed (the input is in build-fuzz/artifacts/)"
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "build-fuzz/fuzz-$target.log" || true
  rm -rf "$scratch"
done
