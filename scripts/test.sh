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
# Every test run gets a private suite home, so nothing touches the user's own.
export MARVELT_HOME="$(mktemp -d)"
trap 'rm -rf "$MARVELT_HOME"' EXIT

# The whole suite at the product's -O2; line tables are all the debug
# information a failing test needs, and compile a quarter faster than -g.
mv_build build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600

sanitized=(common platform server fuzz document controls)
mv_build build-asan -DMV_SANITIZE=ON -DMV_GUI=OFF -DMV_BENCH=OFF --target "${sanitized[@]/#/label_}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 -L "$(IFS='|'; echo "${sanitized[*]}")"

# The fuzz build instruments the libraries under test as well (coverage and
# sanitizers); only the fuzz programs and the libraries are built there. Being
# a clang build, it also checks every library's lock annotations.
mv_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMV_FUZZ=ON -DMV_GUI=OFF -DMV_BENCH=OFF \
  --target label_fuzzers label_libraries
# Each fuzz program runs for 15 s, as many at once as there are processors.
fuzz_one() {
  local f=$1 log="build-fuzz/$(basename "$1").log"
  if ! "$f" -max_total_time=15 -print_final_stats=0 >/dev/null 2>"$log"; then
    echo "fuzzing $(basename "$f") failed:"; cat "$log"; return 1
  fi
  # libFuzzer's last status line: runs, edges covered (cov), features, corpus.
  echo "fuzzing $(basename "$f"): $(grep -E '^#[0-9]+' "$log" | tail -1 | tr -s '\t ' ' ')"
}
if [ -d build-fuzz/fuzzers ]; then
  running=0 failed=0
  for f in build-fuzz/fuzzers/*; do
    [ -x "$f" ] || continue
    fuzz_one "$f" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || failed=1; running=$((running - 1)); fi
  done
  while [ "$running" -gt 0 ]; do wait -n || failed=1; running=$((running - 1)); done
  [ "$failed" -eq 0 ] || exit 1
fi
echo "all tests passed"
