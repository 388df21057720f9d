#!/usr/bin/env bash
# The manual page tallyvane(1) covers what the program reads: every
# command-line keyword and long option, every exit code and every
# environment variable, each found in the sources. It renders without
# warnings.
#   manual_page_test.sh <source folder> <built page tallyvane.1>
set -uo pipefail
source_dir=$1
page=$2

if [ ! -f "$page" ]; then
  echo "FAIL: no manual page at $page (is scdoc installed?)"
  exit 1
fi

# Wide enough that no name is broken across lines.
rendered=$(MANWIDTH=400 LC_ALL=C.UTF-8 man --warnings -l "$page" 2> /tmp/manual_page_test.$$)
warnings=$(cat /tmp/manual_page_test.$$)
rm -f /tmp/manual_page_test.$$

# section <title>: the text of one section of the rendered page.
section() {
  printf '%s\n' "$rendered" | awk -v title="$1" '/^[A-Z]/ { inside = ($0 == title) } inside'
}

# entries <title>: the tags of the section's entries (the lines whose next
# line is indented further: their description), without the indent.
entries() {
  section "$1" | awk '
    /^           [^ ]/ && previous ~ /^       [^ ]/ { sub(/^ +/, "", previous); print previous }
    { previous = $0 }'
}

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

if [ -z "$warnings" ]; then expect ok; else expect no "rendering warnings: $warnings"; fi

options=$(entries OPTIONS)
keywords=$(grep -ohE 'keyword == "[^"]+"' "$source_dir/src/core/app/CommandLine.cpp" | sed -E 's/.*"(.*)"/\1/' | sort -u)
long_options=$(grep -ohE '"--[a-z][a-z-]*"' "$source_dir"/src/cli/*.cpp | tr -d '"' | sort -u)
[ -n "$keywords" ] && [ -n "$long_options" ] && expect ok || expect no "no keywords found in the sources"
for keyword in $keywords; do
  if printf '%s\n' "$options" | grep -qE "(^|, )/$(printf '%s' "$keyword" | sed 's/?/\\?/')(,|\$| )"; then
    expect ok
  else
    expect no "the option /$keyword has no entry under OPTIONS"
  fi
done
for option in $long_options; do
  if printf '%s\n' "$options" | grep -qE "^$option( |\$)"; then expect ok; else expect no "the option $option has no entry under OPTIONS"; fi
done

exit_status=$(entries "EXIT STATUS")
codes=$(grep -ohE '= *[0-9]+;' "$source_dir/src/cli/ExitCodes.h" | tr -dc '0-9\n' | sort -un)
[ -n "$codes" ] && expect ok || expect no "no exit codes found in the sources"
for code in $codes; do
  if printf '%s\n' "$exit_status" | grep -qx "$code"; then expect ok; else expect no "the exit code $code has no entry under EXIT STATUS"; fi
done

environment=$(entries ENVIRONMENT)
variables=$(
  {
    grep -rhoE '(getenv\(|environment\(|EnvironmentValue\(environment, |XdgFolder\(environment, )"[A-Z][A-Z0-9_]+"' "$source_dir/src"
    grep -rhoE 'hostVariable = "[A-Z0-9_]+"' "$source_dir/src"
    grep -rhoE 'keyVariable = "[A-Z0-9_]+"' "$source_dir/src"
    grep -rhoE 'for \(const char\* name : \{[^}]*\}' "$source_dir/src"
  } | grep -oE '"[A-Z][A-Z0-9_]+"' | tr -d '"' | sort -u
)
[ "$(printf '%s\n' "$variables" | grep -c _URL)" -ge 5 ] && expect ok || expect no "no service host variables found in the sources"
for variable in $variables; do
  if printf '%s\n' "$environment" | grep -qwF -- "$variable"; then expect ok; else expect no "the variable $variable is not under ENVIRONMENT"; fi
done

for example in "daily update" "timer" "report"; do
  if section EXAMPLES | grep -qi "$example"; then expect ok; else expect no "no example of a $example"; fi
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
