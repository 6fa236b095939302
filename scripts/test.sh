#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite once,
# the core libraries again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and each fuzz target for a short while under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
mv_install_packages
# Tests of number texts run under a decimal-comma locale; they skip without one.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "no de_DE.UTF-8: decimal-comma tests will skip"
fi

jobs=$(nproc)
# On CI the disk is small and shared: once a folder's tests have run, its
# intermediate files (objects, static libraries, precompiled headers) go; the
# programs and what the tests left stay.
drop_intermediates() {
  [ "${CI:-}" = true ] || return 0
  find "$1" -type f \( -name '*.o' -o -name '*.a' -o -name '*.gch' -o -name '*.pch' \) -delete
}
# Every test run gets a private suite home, so nothing touches the user's own.
export MARVELT_HOME="$(mktemp -d)"
trap 'rm -rf "$MARVELT_HOME"' EXIT

# The whole suite at the product's -O2; line tables are all the debug
# information a failing test needs, and compile a quarter faster than -g.
# Test programs compile in batches of files (see cmake/MvTargets.cmake).
mv_build build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DMV_UNITY_TESTS=ON
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
drop_intermediates build

# One clang build serves the sanitizer tests and the fuzzers: every library is
# compiled once with AddressSanitizer, UndefinedBehaviorSanitizer and the
# fuzzer's coverage. It builds every library (so that clang checks the lock
# annotations of all), the test programs of the sanitized labels and the fuzz
# programs, nothing else.
sanitized=(common platform server fuzz document controls)
rm -rf build-fuzz  # the separate fuzz build of earlier versions of this script
mv_build build-asan -DCMAKE_CXX_COMPILER=clang++ -DMV_SANITIZE=ON -DMV_FUZZ=ON -DMV_GUI=OFF \
  -DMV_BENCH=OFF --target label_libraries label_fuzzers "${sanitized[@]/#/label_}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L "$(IFS='|'; echo "${sanitized[*]}")"

# Each fuzz program runs for 15 s, as many at once as there are processors.
fuzz_one() {
  local f=$1 log="build-asan/$(basename "$1").log"
  if ! "$f" -max_total_time=15 -print_final_stats=0 >/dev/null 2>"$log"; then
    echo "fuzzing $(basename "$f") failed:"; cat "$log"; return 1
  fi
  # libFuzzer's last status line: runs, edges covered (cov), features, corpus.
  echo "fuzzing $(basename "$f"): $(grep -E '^#[0-9]+' "$log" | tail -1 | tr -s '\t ' ' ')"
}
if [ -d build-asan/fuzzers ]; then
  running=0 failed=0
  for f in build-asan/fuzzers/*; do
    [ -x "$f" ] || continue
    fuzz_one "$f" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || failed=1; running=$((running - 1)); fi
  done
  while [ "$running" -gt 0 ]; do wait -n || failed=1; running=$((running - 1)); done
  [ "$failed" -eq 0 ] || exit 1
fi
drop_intermediates build-asan
echo "all tests passed"
