#!/usr/bin/env bash
# Loads damaged copies of the demonstration configuration, one after another,
# into one tessavo through the automation class, and prints how many loaded,
# were refused or ended the program, the slowest answer and the program's
# peak resident memory, with the machine's load before and after. Fails when
# an answer takes over 40 s, the program ends, or it grows past 200 MB.
# Run from the repository root after a build (MV_BUILD_DIR names another
# build folder).
# Usage: scripts/mutant_load.sh [count, 500 unless given] [seed]
set -euo pipefail
count=${1:-500}
seed=${2:-57}
build=${MV_BUILD_DIR:-build}
echo "before: $(uptime)"
status=0
MV_MUTANTS=$count MV_MUTANT_SEED=$seed QT_QPA_PLATFORM=offscreen \
  "$build/tests/app/e2e/tessavo_e2e_tests" --gtest_filter='DemoMutants.*' || status=$?
echo "after: $(uptime)"
exit "$status"
