#!/usr/bin/env bash
# The bash completion's candidates for a sample home with download lists
# whose names hold blanks and characters the shell reads.
#   completion_test.sh <completion script>
set -uo pipefail
script=$(realpath "$1")
export LC_ALL=C.UTF-8

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
lists="$home/.local/share/Tallyvane"
mkdir -p "$lists"
for name in "US Dow Jones Ind. Av. 30" "CAC 40" "Bob's picks" "DAX" "a,b" "Zinc & (Tin)"; do
  printf 'AAPL,Apple Inc\r\n' > "$lists/$name List.csv"
done
touch "$lists/notes.txt"
mkdir -p "$scratch/other/Tallyvane" "$scratch/portable/Data" "$scratch/reports"
touch "$scratch/other/Tallyvane/Elsewhere List.csv" "$scratch/portable/Data/Portable list List.csv"
touch "$scratch/portable/Portable.dat" "$scratch/reports/run.json"
printf '#!/bin/sh\n' > "$scratch/portable/tallyvane"
chmod +x "$scratch/portable/tallyvane"

failures=0
passes=0

# candidates <expected, one per line> <environment...> -- <words...>: completes
# the last word the way the shell would and compares COMPREPLY.
check() {
  local name=$1 expected=$2
  shift 2
  local settings=()
  while [ "$1" != "--" ]; do
    settings+=("$1")
    shift
  done
  shift
  local actual
  actual=$(
    cd "$scratch/reports" || exit 1
    export HOME="$home"
    unset XDG_DATA_HOME
    for setting in "${settings[@]}"; do export "${setting?}"; done
    # shellcheck source=/dev/null
    source "$script"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _tallyvane "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}"
  )
  if [ "$actual" = "$expected" ]; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    echo "FAIL: $name"
    echo "  expected: $(printf '%s' "$expected" | tr '\n' '|')"
    echo "  actual:   $(printf '%s' "$actual" | tr '\n' '|')"
  fi
}

all_pieces=$'/src,\n/yst\n/td\n/date1,\n/date2,\n/lst,\n/fnd,\n/mkl\n/help\n/\\?\n--update\n--report\n--plan\n--resume\n--retry'
check "every piece for an empty word" "$all_pieces" -- tallyvane ""
check "every piece after a slash" "${all_pieces%$'\n'--update$'\n'--report$'\n'--plan$'\n'--resume$'\n'--retry}" -- tallyvane /
check "a piece by its beginning" "/src," -- tallyvane /s
check "a piece in capitals" "/date1,"$'\n'"/date2," -- tallyvane /DA
check "the long options by their beginning" "--report"$'\n'"--resume"$'\n'"--retry" -- tallyvane --r
check "the resume option" "--resume" -- tallyvane --res
check "a file after --retry" "run.json" -- tallyvane --retry r
check "the plan option" "--plan" -- tallyvane --p
check "the other long option" "--update" -- tallyvane --u
check "every source code" $'/src,tiingo\n/src,av\n/src,mktdata\n/src,mktstack\n/src,eodhd' -- tallyvane /src,
check "source codes by their beginning" $'/SRC,mktdata\n/SRC,mktstack' -- tallyvane /SRC,m
check "every list, blanks escaped, a comma in a name left out" \
  $'/lst,Bob\\\'s\\ picks\n/lst,CAC\\ 40\n/lst,DAX\n/lst,US\\ Dow\\ Jones\\ Ind.\\ Av.\\ 30\n/lst,Zinc\\ \\&\\ \\(Tin\\)' \
  -- tallyvane /lst,
check "a list after escaped blanks" '/lst,US\ Dow\ Jones\ Ind.\ Av.\ 30' -- tallyvane '/lst,US\ D'
check "a list inside double quotes is not escaped" '/lst,US Dow Jones Ind. Av. 30' -- tallyvane '"/lst,US D'
check "a list inside single quotes is not escaped" '/lst,Zinc & (Tin)' -- tallyvane "'/lst,Z"
check "a list after an escaped quote" "/lst,Bob\\'s\\ picks" -- tallyvane "/lst,Bob\\'"
check "the keyword keeps the letter case typed" '/Lst,CAC\ 40' -- tallyvane /Lst,C
check "lists from XDG_DATA_HOME" '/lst,Elsewhere' "XDG_DATA_HOME=$scratch/other" -- tallyvane /lst,
check "a relative XDG_DATA_HOME is not used" '/lst,DAX' "XDG_DATA_HOME=other" -- tallyvane /lst,D
check "lists of a portable program beside it" '/lst,Portable\ list' -- "$scratch/portable/tallyvane" /lst,
check "no list folder gives nothing" "" "HOME=$scratch/nowhere" -- tallyvane /lst,
check "no list by that beginning" "" -- tallyvane /lst,Q
check "a file after --report" "run.json" -- tallyvane /td --report r
check "nothing for a plain word" "" -- tallyvane x
check "the pieces after a finished list" "/src," -- tallyvane '/lst,US\ Dow\ Jones\ Ind.\ Av.\ 30' /s

# Through the shell's own line editor: the completed line reaches the program
# with the list name whole.
if command -v script > /dev/null; then
  rc="$scratch/rc"
  {
    echo "PS1='$ '"
    echo "export HOME='$home'; unset XDG_DATA_HOME"
    echo "source '$script'"
    echo "tallyvane() { printf '<%s>\\n' \"\$@\"; }"
  } > "$rc"
  printf 'source %s\ntallyvane /lst,US\t\ntallyvane "/lst,C\t\ntallyvane /lst,Z\t\nexit\n' "$rc" > "$scratch/input"
  # An unclosed quote would leave the shell waiting for the rest of the line.
  TERM=dumb timeout 30 script -q -c "bash --norc --noprofile -i" /dev/null < "$scratch/input" > "$scratch/output" 2>&1
  typed=$(grep -a '^<' "$scratch/output" | tr -d '\r')
  check_line() {
    if printf '%s\n' "$typed" | grep -qxF -- "$1"; then
      passes=$((passes + 1))
    else
      failures=$((failures + 1))
      echo "FAIL: the line editor gave no argument $1; it gave:"
      printf '%s\n' "$typed"
    fi
  }
  check_line "</lst,US Dow Jones Ind. Av. 30>"
  check_line "</lst,CAC 40>"
  check_line "</lst,Zinc & (Tin)>"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
