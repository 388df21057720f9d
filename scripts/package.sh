#!/usr/bin/env bash
# Builds the Debian package tallyvane_<version>_<arch>.deb with CPack from a
# build folder and checks it with lintian; prints the package's path last.
#   scripts/package.sh                     builds build/ first (scripts/build.sh)
#   scripts/package.sh --no-build [FOLDER] packages a finished build as it is
# The package lands in FOLDER/package/ (build/package/).
set -euo pipefail
cd "$(dirname "$0")/.."

build_first=1
if [ "${1:-}" = "--no-build" ]; then
  build_first=0
  shift
fi
build=${1:-build}

if [ "$build_first" = 1 ]; then
  scripts/build.sh
fi
for tool in cpack dpkg-deb dpkg-shlibdeps lintian scdoc; do
  if ! command -v "$tool" > /dev/null; then
    echo "package.sh: $tool is missing; scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done
if [ ! -f "$build/CPackConfig.cmake" ] || [ ! -f "$build/packaging/tallyvane.1.gz" ]; then
  echo "package.sh: $build holds no finished build with its manual page" >&2
  exit 1
fi

out="$build/package"
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
debs=("$out"/tallyvane_*.deb)
deb=${debs[0]}
if [ ! -f "$deb" ]; then
  echo "package.sh: cpack made no package" >&2
  cat "$out/cpack.log" >&2
  exit 1
fi

echo "== lintian $(basename "$deb")"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
