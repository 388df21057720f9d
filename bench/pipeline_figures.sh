#!/bin/sh
# Runs pipeline_bench of two builds (for example an older one and this one)
# in turns, several times per figure, and prints each run and the medians,
# with the machine's load before each figure.
#
#   bench/pipeline_figures.sh OLD_BUILD_DIR NEW_BUILD_DIR [REPEATS]
#
# The conversion-only figure writes to /dev/shm (no disk flushes), the
# end-to-end figures to the disk (TMPDIR or /tmp), as a user's run does.
set -eu
old="$1/bench/pipeline_bench"
new="$2/bench/pipeline_bench"
repeats="${3:-3}"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }

figure() {
    label="$1"; shift
    echo "# $label (load $(cut -d' ' -f1-3 /proc/loadavg))"
    old_out=""; new_out=""
    i=0
    while [ "$i" -lt "$repeats" ]; do
        line=$("$old" "$@" 2>/dev/null); echo "  old: $line"; old_out="$old_out$line
"
        line=$("$new" "$@" 2>/dev/null); echo "  new: $line"; new_out="$new_out$line
"
        i=$((i + 1))
    done
    for key in seconds after_last_answer MB_per_s peak_MB answers_MB raw_MB; do
        o=$(printf '%s' "$old_out" | field "$key")
        [ -n "$o" ] || continue
        n=$(printf '%s' "$new_out" | field "$key")
        echo "  median $key: old $(printf '%s\n' "$o" | median)  new $(printf '%s\n' "$n" | median)"
    done
}

figure "end to end, 500 funds, 0 ms" run 500 0 stock
figure "end to end, 1000 funds, 0 ms" run 1000 0 stock
figure "end to end, 500 funds, 50 ms" run 500 50 stock
TALLYVANE_BENCH_FOLDER=/dev/shm
export TALLYVANE_BENCH_FOLDER
figure "conversion only, 500 funds" convert 500
figure "conversion only, 1000 funds" convert 1000
