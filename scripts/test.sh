#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the core and
# its tests once more with AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target's seed inputs once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
mkdir -p build

echo "== Tests =="
ctest --test-dir build --output-on-failure -j2 | tee build/ctest.log

echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTALLYVANE_SANITIZE=ON -DTALLYVANE_CORE_ONLY=ON >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j2 | tee build/ctest-asan.log

echo "== Fuzz targets: every seed input once =="
scripts/fuzz.sh --replay

# One closing line for the whole run (ctest stops the script above on a failure).
count() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$1" | tail -n 1; }
read -r total1 failed1 < <(count build/ctest.log)
read -r total2 failed2 < <(count build/ctest-asan.log)
echo "Total: $((total1 + total2 - failed1 - failed2)) passed, $((failed1 + failed2)) failed"
