#!/bin/sh
# Speed-up of whole runs with all threads against one, on decks users run: the pillbox of
# bench/pillbox_speedup.in (radius and gap 0.1 m, 5 mm pipes, sigma 2 cm, 0.125 mm mesh,
# the wake of 0.22 m saved) and the pipe of bench/pipe_narrow.in (radius 3 cm, 301 lines,
# a window of about 105 columns that moves along the whole pipe: the drive ring lies
# inside the pipe, so no step is skipped). The pipe is 2 m long; a 20 m pipe repeats the
# same steps ten times over (set LENGTH=20 to run that). Each figure is the wall time
# of the whole process (set-up, time loop, results), the median of REPS runs (default 5),
# and the speed-up of the least times too: on a machine shared with other work the least
# time of a build is what its runs got when nothing else held the cores.
# Then what the memory system gives: a STREAM-like triad on a working set of the pillbox
# window's size at one and all threads, and its ratio, which bounds the speed-up of a
# sweep that streams the window from memory.
# Last, where the time of the loop goes on each deck with one and all threads (the bench
# program of this tree, bench/zelk_bench.cpp): the sweeps and the thread time their teams
# waited at the join, the wake integration (that of a group of steps is done by the team
# after its sweep: the figure is the first thread's share), the boundary work of the
# columns entering the window, the open ends, the shift of the stored window, and the
# rest; all but the sweeps and the wake of groups are done by one thread while the
# others wait.
# The program follows the free cores (see README): on a busy machine its team shrinks and
# the figures say more about the machine than the program; the load is printed with them.
#   usage: bench/speedup.sh            (ZELK=path/to/zelk to time another build; OLD=path/to/zelk
#                                       to time that one too, its runs taken in turn with ZELK's)
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
NTHR=${NTHR:-$(nproc)}
REPS=${REPS:-5}
if [ -z "$ZELK" ]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZELK_TESTS=OFF >/dev/null
  cmake --build "$BUILD" -j 2 --target zelk >/dev/null
  ZELK=$BUILD/zelk
fi
ZELK=$(cd "$(dirname "$ZELK")" && pwd)/$(basename "$ZELK")
mkdir -p "$BUILD"
g++ -std=c++20 -O3 -DNDEBUG -fopenmp "$ROOT/bench/triad.cpp" -o "$BUILD/triad"
. "$ROOT/bench/build.sh"

WORK=$BUILD/speedup_run
mkdir -p "$WORK"
cd "$WORK"
cp "$ROOT/bench/pillbox_speedup.in" .
sed "s/ 2\.0\$/ ${LENGTH:-2}.0/" "$ROOT/bench/pipe_narrow.in" > pipe_narrow.in

now() { date +%s.%N; }

# Wall time (s) of one run of program $1 on deck $3 with $2 threads, appended to file $4.
wall() {
  t0=$(now)
  OMP_NUM_THREADS=$2 "$1" "$3" >/dev/null 2>&1 || { echo "run of $3 failed" >&2; exit 1; }
  t1=$(now)
  echo "$t0 $t1" | awk '{ printf "%.3f\n", $2 - $1 }' >> "$4"
}
median() { sort -g "$1" | sed -n "$(( (REPS + 1) / 2 ))p"; }
least() { sort -g "$1" | head -n 1; }

# Median wall times of REPS runs of deck $2 with $1 threads: of ZELK into walls.txt, and,
# with OLD set (another build), of OLD into olds.txt, the two runs taken in turn so that a
# machine whose speed drifts slows both alike.
median_walls() {
  i=0
  : > walls.txt
  : > olds.txt
  while [ "$i" -lt "$REPS" ]; do
    [ -z "$OLD" ] || wall "$OLD" "$1" "$2" olds.txt
    wall "$ZELK" "$1" "$2" walls.txt
    i=$((i + 1))
  done
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for deck in pillbox_speedup.in pipe_narrow.in; do
  median_walls 1 "$deck"
  one=$(median walls.txt)
  one_l=$(least walls.txt)
  [ -z "$OLD" ] || { old1=$(median olds.txt); old1_l=$(least olds.txt); }
  median_walls "$NTHR" "$deck"
  all=$(median walls.txt)
  all_l=$(least walls.txt)
  # The median times and their speed-up; then the least times and theirs.
  report() {
    awk -v d="$1" -v a="$2" -v b="$3" -v al="$4" -v bl="$5" -v n="$NTHR" 'BEGIN {
      printf "%s: 1 thread %.3f s, %d threads %.3f s, speed-up %.2f (least times %.3f s, %.3f s: %.2f)\n",
             d, a, n, b, a / b, al, bl, al / bl }'
  }
  report "$deck" "$one" "$all" "$one_l" "$all_l"
  if [ -n "$OLD" ]; then
    report "$deck, OLD" "$old1" "$(median olds.txt)" "$old1_l" "$(least olds.txt)"
  fi
done

# Working set of the pillbox window: the three stored monopole components and the cell
# codes of 801 lines by the 1600 columns of the mesh, which the window covers from the
# middle of the run on.
mb=$(awk 'BEGIN { printf "%.1f", (3 * 4 + 1) * 801 * 1600 / 1048576 }')
t1=$(OMP_NUM_THREADS=1 "$BUILD/triad" "$mb" 1 | sed 's/.*GB\/s //')
tn=$(OMP_NUM_THREADS=$NTHR "$BUILD/triad" "$mb" 1 | sed 's/.*GB\/s //')
awk -v a="$t1" -v b="$tn" -v n="$NTHR" -v mb="$mb" 'BEGIN {
  printf "triad on %s MB: 1 thread %.3g GB/s, %d threads %.3g GB/s, ratio %.2f\n", mb, a, n, b, b / a }'
for deck in pillbox_speedup.in pipe_narrow.in; do
  for n in 1 "$NTHR"; do
    echo "$deck, $n threads: $(ZELK_BENCH_PROFILE=1 OMP_NUM_THREADS=$n "$BUILD/zelk_bench" "$deck" | grep '^PROFILE')"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
