#!/bin/sh
# The program alone, as a packager may build it: with the tests, the
# benchmarks and the PNG export off, configuring looks for neither
# GoogleTest, Google Benchmark, libpng nor FreeType, defines no test, and korvandel
# builds, runs and refuses --png with its reason.
set -eu
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake -S "$source" -B "$scratch" -DKORVANDEL_TESTS=OFF -DKORVANDEL_BENCHMARKS=OFF -DKORVANDEL_PNG=OFF \
  >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; exit 1; }
status=0
for dependency in GTest benchmark PNG FREETYPE; do
  if grep -q "^${dependency}_\(DIR\|LIBRARY[A-Z_]*\):" "$scratch/CMakeCache.txt"; then echo "looked for $dependency"; status=1; fi
done
if [ -e "$scratch/CTestTestfile.cmake" ]; then echo "tests are defined"; status=1; fi
cmake --build "$scratch" --target korvandel -j 4 >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; exit 1; }
"$scratch/host/korvandel" --version | grep -q "^korvandel " || { echo "no version"; status=1; }
if "$scratch/host/korvandel" --png "$scratch/x.png" 2>"$scratch/png.err"; then echo "--png succeeded"; status=1; fi
grep -q "without PNG export" "$scratch/png.err" || { echo "--png gave no reason:"; cat "$scratch/png.err"; status=1; }
[ ! -e "$scratch/x.png" ] || { echo "--png wrote a file"; status=1; }
exit $status
