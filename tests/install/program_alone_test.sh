#!/bin/sh
# With the tests and benchmarks off, configuring the checkout looks for
# neither GoogleTest nor Google Benchmark, and defines no test.
set -eu
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -S "$source" -B "$scratch" -DKORVANDEL_TESTS=OFF -DKORVANDEL_BENCHMARKS=OFF >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
status=0
for dependency in GTest benchmark; do
  if grep -q "^${dependency}_DIR:" "$scratch/CMakeCache.txt"; then echo "looked for $dependency"; status=1; fi
done
if [ -e "$scratch/CTestTestfile.cmake" ]; then echo "tests are defined"; status=1; fi
grep -q "korvandel" "$scratch/Makefile" || { echo "no build of korvandel"; status=1; }
exit $status
