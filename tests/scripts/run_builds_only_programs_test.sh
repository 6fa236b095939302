#!/usr/bin/env bash
# scripts/run.sh builds only the programs it runs: it builds the target
# `programs`, which holds each program named here and nothing of the tests
# or benchmarks (no source, object or library of theirs among its inputs).
# Usage: run_builds_only_programs_test.sh <source dir> <build dir> <program>...
set -euo pipefail
source_dir=$1 build_dir=$2
shift 2
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

grep -Eq '^mv_build build --target programs$' "$source_dir/scripts/run.sh" ||
  fail "scripts/run.sh does not build the target programs"
grep -Eq '^mv_build build ' "$source_dir/scripts/test.sh" ||
  fail "scripts/test.sh does not build everything"
grep -Eq '^mv_build build .*--target' "$source_dir/scripts/test.sh" &&
  fail "scripts/test.sh builds only some targets"

inputs=$(ninja -C "$build_dir" -t inputs programs) || { echo "ninja -t inputs failed" >&2; exit 1; }
# Paths relative to the checkout or the build folder.
relative=$(sed -e "s|^$source_dir/||" -e "s|^$build_dir/||" <<<"$inputs")
if offending=$(grep -E '^(\.\./)*(tests|bench)/|libgtest|libgmock|libbenchmark' <<<"$relative"); then
  fail "the programs need tests or benchmarks:"$'\n'"$(head -5 <<<"$offending")"
fi
# The target's own inputs are the programs.
direct=$(ninja -C "$build_dir" -t query programs | sed -n 's/^    //p')
for program in "$@"; do
  grep -Eq "(^|/)$program\$" <<<"$direct" || fail "the target programs does not build $program"
done
[ $# -gt 0 ] || fail "no program was named"
exit "$failed"
