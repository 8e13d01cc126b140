#!/bin/sh
# The size of the thread team of a narrow window, measured: the pipe of bench/pipe_narrow.in
# (301 radial lines, 0.4 m long here) with wake lengths that give windows of about 11 to
# 300 columns (work 4,000 to 120,000: each column 301 open lines and 100 for itself), in
# both modes, on all threads, the team sized by each of a range of TEAMNODES (T threads
# step a window of work T*T*TEAMNODES or more;
# "1 thread" never forms a team). Each figure is the wall time of the sweeps of the run in
# seconds, the least of REPS runs (default 3). The TEAMNODES of a mode in
# src/solver/modes.hpp is the column that is least over the row sums of that mode.
#   usage: bench/team.sh
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
REPS=${REPS:-3}
NTHR=${NTHR:-$(nproc)}
. "$ROOT/bench/build.sh"
WORK=$BUILD/team_run
mkdir -p "$WORK"
cd "$WORK"
SCALES="1000000000 250 500 1000 1500 2500 4000"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for mrot in 0 1; do
  printf "MROT %d, %d threads, TEAMNODES:   1 thread" "$mrot" "$NTHR"
  for t in $SCALES; do [ "$t" = 1000000000 ] || printf " %8s" "$t"; done
  echo
  for ubt in 0.0005 0.0015 0.003 0.005 0.008 0.012 0.02 0.03; do
    sed -e "s/UBT=0.01/UBT=$ubt/" -e "s/MROT=0/MROT=$mrot/" -e "s/ 2\.0\$/ 0.4/" \
        "$ROOT/bench/pipe_narrow.in" > team.in
    printf "  UBT %-7s %7d work " "$ubt" "$(awk -v u="$ubt" 'BEGIN { print (int(u / 0.0001) + 5) * 401 }')"
    for t in $SCALES; do
      best=
      i=0
      while [ "$i" -lt "$REPS" ]; do
        v=$(ZELK_BENCH_TEAMNODES=$t ZELK_BENCH_PROFILE=1 OMP_NUM_THREADS=$NTHR ./../zelk_bench team.in |
            sed -n 's/^PROFILE .*sweeps \([0-9.]*\) .*/\1/p')
        if [ -z "$best" ] || awk -v a="$v" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$v; fi
        i=$((i + 1))
      done
      printf " %8s" "$best"
    done
    echo
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
