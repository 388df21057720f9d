#!/bin/sh
# Time and peak memory of a whole unattended run with one file per date and
# with all in one file, 200 and 800 funds x 2,500 days, of two builds in
# turns (the build before and the build now), each run as often as asked.
#
#     bench/layout_figures.sh OLD_BUILD NEW_BUILD [REPEATS]
set -eu
old="$1/bench/pipeline_bench"
new="$2/bench/pipeline_bench"
repeats="${3:-3}"

. "$(dirname "$0")/figure-tools.sh"

figure() {
    layout="$1"; funds="$2"
    echo "# $layout, $funds funds x 2,500 days, 0 ms (load $(cut -d' ' -f1-3 /proc/loadavg))"
    old_out=""; new_out=""
    i=0
    while [ "$i" -lt "$repeats" ]; do
        line=$("$old" run "$funds" 0 "$layout" 0 2>/dev/null </dev/null); echo "  old: $line"; old_out="$old_out$line
"
        line=$("$new" run "$funds" 0 "$layout" 0 2>/dev/null </dev/null); echo "  new: $line"; new_out="$new_out$line
"
        i=$((i + 1))
    done
    for f in seconds after_last_answer output_MB peak_MB; do
        echo "  $f: old $(printf '%s' "$old_out" | field "$f" | range)  new $(printf '%s' "$new_out" | field "$f" | range)"
    done
}

for layout in date all; do
    figure "$layout" 200
    figure "$layout" 800
done
