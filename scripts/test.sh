#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite once,
# the core libraries again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and each fuzz target for a short while under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
mv_install_packages

jobs=$(nproc)
# Every test run gets a private suite home, so nothing touches the user's own.
export MARVELT_HOME="$(mktemp -d)"
trap 'rm -rf "$MARVELT_HOME"' EXIT

mv_build build
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

sanitized=(common platform server fuzz document controls)
mv_build build-asan -DMV_SANITIZE=ON -DMV_GUI=OFF -DMV_BENCH=OFF --target "${sanitized[@]/#/label_}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L "$(IFS='|'; echo "${sanitized[*]}")"

mv_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMV_FUZZ=ON -DMV_GUI=OFF -DMV_BENCH=OFF --target label_fuzzers
if [ -d build-fuzz/fuzzers ]; then
  for f in build-fuzz/fuzzers/*; do
    [ -x "$f" ] || continue
    echo "fuzzing $(basename "$f")"
    "$f" -max_total_time=15 -print_final_stats=0 >/dev/null 2>"build-fuzz/$(basename "$f").log" \
      || { cat "build-fuzz/$(basename "$f").log"; exit 1; }
  done
fi
echo "all tests passed"
