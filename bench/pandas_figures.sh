#!/bin/sh
# The program's conversion and whole run beside the pandas conversion a
# Python user would write, on the same made-up answers (200 funds x 2,500
# days, Tiingo CSV). Installs python3-pandas when it is missing.
#
#   bench/pandas_figures.sh BUILD_DIR [FUNDS] [REPEATS]
set -eu
bench="$1/bench/pipeline_bench"
funds="${2:-200}"
repeats="${3:-3}"
here=$(dirname "$0")

if ! /usr/bin/python3 -c 'import pandas' 2>/dev/null; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends python3-pandas >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" answers "$funds" "$work/answers"
echo "# $funds funds x 2,500 days (load $(cut -d' ' -f1-3 /proc/loadavg))"
i=0
while [ "$i" -lt "$repeats" ]; do
    rm -rf "$work/out"
    echo "  pandas:  $(/usr/bin/python3 "$here/pandas_convert.py" "$work/answers" "$work/out")"
    echo "  convert: $("$bench" convert "$funds" 2>/dev/null)"
    echo "  run:     $("$bench" run "$funds" 0 stock 2>/dev/null)"
    i=$((i + 1))
done
