# Shared by the figure scripts (sourced, not run).
# field NAME: the values of NAME=... in the lines read.
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }
# range: the lowest and highest of the numbers read, as "low-high".
range() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
