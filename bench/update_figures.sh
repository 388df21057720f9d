#!/bin/sh
# What fetching only new days and EODHD's bulk request save: update_bench
# against servicesim, which counts the answers it sends and their bytes.
#
#   bench/update_figures.sh BUILD_DIR [REPEATS]
#
# (a) 30 Tiingo funds with ten years on disk: a whole download of the range
#     against --update (requests, bytes, seconds);
# (b) latest quotes of 150 EODHD funds of one exchange: the bulk request
#     against one request per fund (the bulk request refused).
set -eu
bench="$1/bench/update_bench"
repeats="${2:-3}"

echo "# load $(cut -d' ' -f1-3 /proc/loadavg)"
i=0
while [ "$i" -lt "$repeats" ]; do
    "$bench" update 30 2>/dev/null | sed 's/^/  (a) /'
    i=$((i + 1))
done
"$bench" bulk 150 2>/dev/null | sed 's/^/  (b) /'
