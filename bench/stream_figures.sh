#!/bin/sh
# Whole runs of one file per stock against the download alone: two builds'
# pipeline_bench in turns, REPEATS times per figure, and the curl command
# line fetching the same answers from the same servicesim (four at once).
# Prints every run and the lowest and highest seconds and peak memory.
#
#   bench/stream_figures.sh OLD_BUILD_DIR NEW_BUILD_DIR [REPEATS]
set -eu
old="$1/bench/pipeline_bench"
new="$2/bench/pipeline_bench"
repeats="${3:-3}"

. "$(dirname "$0")/figure-tools.sh"

figure() {
    label="$1"; shift
    days="$1"; shift
    echo "# $label (load $(cut -d' ' -f1-3 /proc/loadavg))"
    old_out=""; new_out=""; curl_out=""
    i=0
    while [ "$i" -lt "$repeats" ]; do
        line=$("$old" run "$@" stock "$days" 2>/dev/null); echo "  old:  $line"; old_out="$old_out$line
"
        line=$("$new" run "$@" stock "$days" 2>/dev/null); echo "  new:  $line"; new_out="$new_out$line
"
        line=$("$new" curl "$@" "$days" 2>/dev/null); echo "  curl: $line"; curl_out="$curl_out$line
"
        i=$((i + 1))
    done
    echo "  seconds: old $(printf '%s' "$old_out" | field seconds | range)" \
        " new $(printf '%s' "$new_out" | field seconds | range)" \
        " curl $(printf '%s' "$curl_out" | field seconds | range)"
    echo "  peak_MB: old $(printf '%s' "$old_out" | field peak_MB | range)" \
        " new $(printf '%s' "$new_out" | field peak_MB | range)"
}

figure "200 funds x 2,500 days, 0 ms" 0 200 0
figure "800 funds x 2,500 days, 0 ms" 0 800 0
figure "5,000 funds x 250 days, 0 ms" 250 5000 0
