#!/usr/bin/env bash
# The Debian package: built from a finished build by scripts/package.sh
# (which fails on lintian errors), its file list and control fields, the
# installed desktop entry and AppStream data, and the installed program
# unpacked into a scratch root: /help, and an unattended run against the
# installed tallyvane-servicesim with the installed files only.
#   package_test.sh <source folder> <build folder>
set -uo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")

failures=0
passes=0
expect() {
  if [ "$1" = ok ]; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    echo "FAIL: $2"
  fi
}
finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
}

scratch=$(mktemp -d)
sim=
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

if ! deb=$("$source_dir/scripts/package.sh" --no-build "$build_dir" | tail -n 1) || [ ! -f "$deb" ]; then
  expect no "scripts/package.sh did not make a package that passes lintian"
  finish
fi
expect ok
version=$(sed -nE 's/^project\(Tallyvane VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tallyvane_${version}_${arch}.deb" ] && expect ok ||
  expect no "the package is named $(basename "$deb"), not tallyvane_${version}_${arch}.deb"

# The files, exactly: any other file is a mistake in the install rules.
appstream_id=$(sed -nE 's/^TALLYVANE_APPSTREAM_ID:STRING=(.*)/\1/p' "$build_dir/CMakeCache.txt")
{
  printf '%s\n' \
    /usr/bin/tallyvane \
    /usr/bin/tallyvane-servicesim \
    /usr/share/applications/tallyvane.desktop \
    /usr/share/icons/hicolor/scalable/apps/tallyvane.svg \
    "/usr/share/metainfo/$appstream_id.metainfo.xml" \
    /usr/share/man/man1/tallyvane.1.gz \
    /usr/share/man/man1/tallyvane-servicesim.1.gz \
    /usr/share/bash-completion/completions/tallyvane \
    /usr/share/doc/tallyvane/copyright \
    /usr/share/doc/tallyvane/changelog.gz
  (cd "$source_dir/resources/help" && find . -type f | sed 's|^\./|/usr/share/tallyvane/help/|')
} | sort > "$scratch/expected-files"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort > "$scratch/files"
if diff -u "$scratch/expected-files" "$scratch/files" > "$scratch/files.diff"; then
  expect ok
else
  expect no "the package's files differ from the expected ones:"
  cat "$scratch/files.diff"
fi

# Control fields: library dependencies found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libcurl4 libc6 libstdc++6; do
  case ", $depends" in
    *", $library "* | *", $library,"*) expect ok ;;
    *) expect no "Depends lacks $library: $depends" ;;
  esac
done
[ "$(dpkg-deb -f "$deb" Package)" = tallyvane ] && expect ok || expect no "the package is not named tallyvane"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] && expect ok || expect no "the architecture is not $arch"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

desktop-file-validate "$root/usr/share/applications/tallyvane.desktop" > "$scratch/desktop.log" 2>&1 &&
  [ ! -s "$scratch/desktop.log" ] && expect ok || { expect no "desktop-file-validate:"; cat "$scratch/desktop.log"; }
# --no-net: the screenshot addresses are on the maker's web site, not reached from tests.
appstreamcli validate --no-net "$root/usr/share/metainfo/$appstream_id.metainfo.xml" > "$scratch/appstream.log" 2>&1 &&
  ! grep -qE '^(E|W):' "$scratch/appstream.log" && expect ok || { expect no "appstreamcli validate:"; cat "$scratch/appstream.log"; }
man_warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/tallyvane.1.gz" 2>&1 > /dev/null)
[ -z "$man_warnings" ] && expect ok || expect no "the installed manual page: $man_warnings"

# The installed programs, with nothing of the build or the source folder at hand.
home="$scratch/home"
mkdir -p "$home"
run_installed() {
  (cd "$scratch" && exec env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$home" TMPDIR="$scratch" LANG=C.UTF-8 \
    TALLYVANE_TIINGO_URL="${tiingo_url:-}" "$@")
}

run_installed tallyvane /help > "$scratch/help.out" 2>&1
status=$?
[ "$status" = 0 ] && grep -q '^/src,code' "$scratch/help.out" && grep -q '^/lst,' "$scratch/help.out" && expect ok ||
  { expect no "tallyvane /help gave exit code $status and:"; cat "$scratch/help.out"; }

# Started here, not through run_installed: $! must be the server itself so
# that the clean-up ends it, not a subshell that leaves it running.
(cd "$scratch" && exec env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$home" TMPDIR="$scratch" LANG=C.UTF-8 \
  tallyvane-servicesim --port 0 --print-env --key demo --today 2024-02-01) > "$scratch/sim.out" 2>&1 &
sim=$!
for _ in $(seq 1 100); do
  grep -q '^TALLYVANE_TIINGO_URL=' "$scratch/sim.out" && break
  sleep 0.1
done
tiingo_url=$(sed -n 's/^TALLYVANE_TIINGO_URL=//p' "$scratch/sim.out")
if [ -z "$tiingo_url" ]; then
  expect no "the installed tallyvane-servicesim did not start:"
  cat "$scratch/sim.out"
  finish
fi
expect ok

# The first start writes the settings and the default list; then the demo key.
run_installed tallyvane > "$scratch/first.out" 2>&1
settings="$home/.config/Tallyvane/settings.ini"
if [ -f "$settings" ]; then
  sed -i 's/^Tiingo API key=.*/Tiingo API key=demo/' "$settings"
  expect ok
else
  expect no "the first start wrote no settings:"
  cat "$scratch/first.out"
  finish
fi

run_installed tallyvane /src,tiingo /date1,2024-01-02 /date2,2024-01-31 "/lst,US Dow Jones Ind. Av. 30" \
  --report "$scratch/run.json" > "$scratch/run.out" 2>&1
status=$?
storage="$home/Documents/Tallyvane Downloads"
written=$(find "$storage" -type f 2> /dev/null | wc -l)
# A fresh settings file writes one file per date; the report counts the funds.
if [ "$status" = 0 ] && [ "$written" -ge 1 ] && grep -q '"written": *30' "$scratch/run.json" 2> /dev/null; then
  expect ok
else
  expect no "the unattended run gave exit code $status, $written files and:"
  cat "$scratch/run.out"
fi

finish
