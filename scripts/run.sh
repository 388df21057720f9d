#!/usr/bin/env bash
# Builds Tallyvane and shows it doing its job. servicesim (the imitation of
# the data services) runs on 127.0.0.1 with demo keys; nothing leaves this
# machine.
#   scripts/run.sh                 with a display: the main window, every demo
#                                  key filled in (press GO); without one: an
#                                  unattended download of the default list,
#                                  and the files written are listed
#   scripts/run.sh /help           any other arguments go to the program itself
# TALLYVANE_BUILD_DIR=<folder> uses the programs already built there instead of
# building; TALLYVANE_DEMO_DIR=<folder> holds the demo home instead of
# <build folder>/demo (the test of this script sets both).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TALLYVANE_BUILD_DIR:-}
if [ -z "$build" ]; then
  scripts/build.sh >/dev/null
  build=build
fi
build=$(cd "$build" && pwd)
source scripts/demo-home.sh

if [ $# -gt 0 ]; then
  exec "$build/tallyvane" "$@"
fi

demo=${TALLYVANE_DEMO_DIR:-$build/demo}
rm -rf "${demo:?}/home" "${demo:?}/servicesim.out"
mkdir -p "$demo"
use_demo_home "$demo"
start_servicesim "$demo"
trap 'kill $sim 2>/dev/null || true' EXIT
storage="$HOME/Documents/Tallyvane Downloads"

# First start without a window, even on a desktop: the default settings and the
# default list are made in the terminal, with nothing to answer.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build/tallyvane" > /dev/null

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The window opens once, with every demo key in its settings.
  write_window_settings English
  echo "== The main window: press GO. Files go to $storage"
  "$build/tallyvane"
  exit 0
fi

# The demo key for the unattended run.
sed -i 's/^Tiingo API key=.*/Tiingo API key=demo/' "$XDG_CONFIG_HOME/Tallyvane/settings.ini"

end=$(date +%Y-%m-%d)
start=$(date -d '30 days ago' +%Y-%m-%d)
echo "== tallyvane /src,tiingo /date1,$start /date2,$end \"/lst,US Dow Jones Ind. Av. 30\""
status=0
"$build/tallyvane" /src,tiingo "/date1,$start" "/date2,$end" "/lst,US Dow Jones Ind. Av. 30" || status=$?

echo
echo "== Files written to $storage"
ls -l "$storage"
first=$(ls "$storage" | head -n 1)
if [ -n "$first" ]; then
  echo
  echo "== The first lines of $first"
  head -n 5 "$storage/$first"
fi
exit $status
