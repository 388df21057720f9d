#!/usr/bin/env bash
# The README's first command on a desktop: scripts/run.sh with an X server of
# its own (Xvfb), from a fresh demo home. The first window on the screen must
# be the main window with the Tiingo source usable and chosen (and every other
# source usable); a click on GO downloads the default list from servicesim and
# writes one file per fund; a click on Exit ends the script with 0.
#
# Usage: run-on-desktop.sh <build folder>   (the programs built there are used)
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)

for tool in Xvfb xdotool; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

scratch=$(mktemp -d)
log="$scratch/windows.log"
touch "$log" "$scratch/run.out"
xvfb=""
script=""

# run.sh runs in a process group of its own: ending the group ends the window
# and servicesim too, however far the script got.
cleanup() {
  if [ -n "$script" ]; then
    kill -TERM -- "-$script" 2> /dev/null || true
    sleep 0.5
    kill -KILL -- "-$script" 2> /dev/null || true
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2> /dev/null || true
    wait "$xvfb" 2> /dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "-- windows shown:"
  cat "$log"
  echo "-- scripts/run.sh said:"
  cat "$scratch/run.out"
  exit 1
}

# wait_for <seconds> <command...>: waits until the command succeeds; false when
# it has not within the time.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

windows_shown() { grep -c '^window ' "$log" || true; }
at_least() { [ "$("$2")" -ge "$1" ]; }
script_ended() { ! kill -0 "$script" 2> /dev/null; }

# The note the log holds on the n-th window shown.
window_note() { awk -v n="$1" '/^window / { seen++ } seen == n { print } seen == n && $0 == "end" { exit }' "$log"; }

# The latest note on the main window, shown or resized since: where its buttons are now.
main_window_now() {
  awk '/^(window|resized) .* name=frmTallyvane / { note = ""; taking = 1 }
       taking { note = note $0 "\n" } $0 == "end" { taking = 0 } END { printf "%s", note }' "$log"
}

# The centre of a named, enabled button of a window, in window coordinates.
button_centre() {
  sed -n "s/^  button $2 enabled [a-z]* at \([0-9]*\) \([0-9]*\)\$/\1 \2/p" <<< "$1"
}

# click <window id> <x> <y>: the window on top, then a left click there.
click() {
  DISPLAY=$display xdotool windowraise "$1" mousemove --window "$1" "$2" "$3" sleep 0.3 click 1
}

# An X server on a display number it picks itself.
display_lines() { wc -l < "$scratch/display"; }
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3> "$scratch/display" 2> "$scratch/xvfb.err" &
xvfb=$!
wait_for 20 at_least 1 display_lines || fail "Xvfb did not start: $(cat "$scratch/xvfb.err")"
display=":$(head -n 1 "$scratch/display")"

# The README's first command, as a person on that desktop types it. The home
# folder is a scratch one: nothing of the real ~/.config is touched.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_DOCUMENTS_DIR \
  HOME="$scratch/home" TMPDIR="$scratch" DISPLAY="$display" \
  TALLYVANE_BUILD_DIR="$build" TALLYVANE_DEMO_DIR="$scratch/demo" TALLYVANE_GUI_WINDOW_LOG="$log" \
  setsid "$repo/scripts/run.sh" > "$scratch/run.out" 2>&1 < /dev/null &
script=$!

wait_for 60 at_least 1 windows_shown || fail "no window was shown within 60 seconds"
sleep 2  # anything shown right after the first window shows up too; its layout settles
first=$(window_note 1)
grep -q '^window .* name=frmTallyvane ' <<< "$first" || fail "the first window shown is not the main window"
[ "$(windows_shown)" -eq 1 ] || fail "another window was shown beside the main window"
grep -q '^  button optTiingo enabled checked ' <<< "$first" || fail "Tiingo is not usable and chosen"
for source in optAlphaV optMktData optMktStack optEodHd; do
  grep -q "^  button $source enabled unchecked " <<< "$first" || fail "$source is not usable (or is chosen)"
done

main=$(sed -n 's/^window .* name=frmTallyvane id=\([0-9]*\)$/\1/p' <<< "$first")

# GO: the run ends with its report window.
read -r go_x go_y < <(button_centre "$(main_window_now)" cmdGO) || fail "no GO button that can be pressed"
click "$main" "$go_x" "$go_y"
wait_for 120 at_least 2 windows_shown || fail "GO did not end with a run report within 120 seconds"
sleep 1
grep -q '^window .* name=frmRunReport ' <<< "$(window_note 2)" || fail "the window after GO is not the run report"

list="$scratch/demo/home/.local/share/Tallyvane/US Dow Jones Ind. Av. 30 List.csv"
storage="$scratch/demo/home/Documents/Tallyvane Downloads"
[ -f "$list" ] || fail "the default download list was not created"
funds=$(grep -c , "$list")
files=$(find "$storage" -maxdepth 1 -type f | wc -l)
if [ "$files" -eq 0 ] || [ "$files" -ne "$funds" ]; then
  fail "$files files written for the $funds funds of the default list"
fi

# Exit: the window closes and the script ends well.
read -r exit_x exit_y < <(button_centre "$(main_window_now)" cmdExit) || fail "no Exit button that can be pressed"
click "$main" "$exit_x" "$exit_y"
wait_for 30 script_ended || fail "Exit did not end scripts/run.sh within 30 seconds"
status=0
wait "$script" || status=$?
[ "$status" -eq 0 ] || fail "scripts/run.sh ended with $status"
script=""
echo "PASS: the main window first, Tiingo chosen, GO wrote $files files"
