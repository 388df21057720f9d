#!/usr/bin/env bash
# Builds everything and runs every test: the normal build with warnings as
# errors, then the program and its tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer (the core, the unattended run and the windows,
# offscreen), then every fuzz target's seed inputs once.
set -euo pipefail
cd "$(dirname "$0")/.."
TALLYVANE_WARNINGS_AS_ERRORS=ON scripts/build.sh
mkdir -p build

echo "== Tests =="
ctest --test-dir build --output-on-failure -j2 | tee build/ctest.log

echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer =="
asan_options=(-DCMAKE_BUILD_TYPE=Debug -DTALLYVANE_SANITIZE=ON -DTALLYVANE_BENCH=OFF
  -DTALLYVANE_WARNINGS_AS_ERRORS=ON)
if command -v ccache >/dev/null; then
  asan_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CCACHE_BASEDIR="$PWD" cmake -S . -B build-asan -G Ninja "${asan_options[@]}" >/dev/null
CCACHE_BASEDIR="$PWD" cmake --build build-asan
# The package, its manual page and completion, and the tests that need an X
# server and an accessibility bus are the normal build's: they check files
# and a desktop, not memory.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-asan --output-on-failure -j2 \
  -E '^(DebianPackage|ManualPageCoversCommandLine|BashCompletionCandidates|SourceLayout|gui\.AccessibilityWalk\..*|scripts\.RunOnDesktop)$' |
  tee build/ctest-asan.log

echo "== Fuzz targets: every seed input once =="
scripts/fuzz.sh --replay

# One closing line for the whole run (ctest stops the script above on a failure).
count() { sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$1" | tail -n 1; }
read -r total1 failed1 < <(count build/ctest.log)
read -r total2 failed2 < <(count build/ctest-asan.log)
echo "Total: $((total1 + total2 - failed1 - failed2)) passed, $((failed1 + failed2)) failed"
