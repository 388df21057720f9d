#!/usr/bin/env bash
# Configures and builds the program, servicesim, the tests and the benchmarks
# into build/ (Ninja, optimised with debug information).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# TALLYVANE_WARNINGS_AS_ERRORS=ON (the test script sets it) makes every
# warning stop the build; unset, the folder keeps what it was configured with.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ -n "${TALLYVANE_WARNINGS_AS_ERRORS:-}" ]; then
  options+=("-DTALLYVANE_WARNINGS_AS_ERRORS=$TALLYVANE_WARNINGS_AS_ERRORS")
fi
# ccache (when installed) keeps compiled units across folders and clones:
# paths below this folder are hashed as relative ones.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD"
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja "${options[@]}" >/dev/null
cmake --build build
