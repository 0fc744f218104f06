#!/usr/bin/env bash
# Whole-process benchmark of the converter: `real48 decode` and `real48 encode` against a floor
# program that does the same job on the host's doubles with the standard library's conversions
# and the same buffered I/O (bench/convert_floor.cpp), on COUNT records (default 10 million) of
# two kinds: uniformly random six-byte patterns, and records read from short numerals (1 to 7
# significant digits). The floor converts the equal doubles. Then the peak memory of each
# command at 10 MB and 100 MB of input, which must not grow.
#
#   bench/convert.sh [COUNT] [RUNS]    RUNS timed runs of each command (default 5)
#
# Prints Markdown tables: median wall times in seconds, the floor's time over real48's (above 1
# real48 is faster), and peak resident memory in KiB. Everything runs pinned to one processor:
# BENCH_CPU when set, else the highest one allowed. The two sides of a row run in turn, one run
# of each per round, and the ratio is the median of the rounds' ratios: on a shared machine the
# speed drifts from one second to the next, which back-to-back series of one side would take
# for a difference between the two.
# Needs /usr/bin/time for the memory.
set -euo pipefail

count=${1:-10000000}
runs=${2:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build="$root/build/bench"
log=${BENCH_LOG:-$build/convert.log}
mkdir -p "$build"
[[ -n ${BENCH_LOG:-} ]] || : >"$log"

(cd "$root" && cmake --preset bench && cmake --build --preset bench) >>"$log" 2>&1 ||
  { echo "convert.sh: the build failed; see $log" >&2; exit 1; }
real48="$build/programs/real48"
floor="$build/bench/convert_floor"
[[ -x /usr/bin/time ]] || { echo "convert.sh: needs /usr/bin/time" >&2; exit 1; }

# The processor of bench/pin.sh (BENCH_CPU, else the highest allowed), as the other benchmarks.
# shellcheck source=bench/pin.sh
source "$here/pin.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/convert_inputs" "$work" "$count"
for kind in random short; do
  "$real48" decode "$work/$kind.r48" >"$work/$kind.txt" 2>/dev/null
  "$floor" decode <"$work/$kind.f64" >"$work/$kind.f64.txt"
  # The inputs are what the outputs say they are: the records come back.
  "$real48" encode "$work/$kind.txt" | cmp -s - "$work/$kind.r48" ||
    { echo "convert.sh: real48 decode | encode does not give back $kind.r48" >&2; exit 1; }
done

# One run of a command line, pinned, in nanoseconds of wall time.
run_time() {
  local start end
  start=$(date +%s%N)
  "${pin[@]}" bash -c "$1"
  end=$(date +%s%N)
  echo $((end - start))
}

# A table row for two command lines, ours and the floor's: after one warm-up run of each, RUNS
# rounds of one run of each in turn; the median time of each side in seconds, and the median of
# the rounds' ratios (the floor's time over ours).
row_of() {  # job, input's label, ours, floor's
  local i ours theirs
  run_time "$3" >/dev/null
  run_time "$4" >/dev/null
  for ((i = 0; i < runs; ++i)); do
    ours=$(run_time "$3")
    theirs=$(run_time "$4")
    echo "$ours $theirs"
  done | awk -v job="$1" -v k="$2" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { ours[NR] = $1 / 1e9; theirs[NR] = $2 / 1e9; ratio[NR] = $2 / $1 }
    END { printf "| %s | %s | %.3f | %.3f | %.2fx |\n", job, k, median(ours, NR), median(theirs, NR), median(ratio, NR) }'
}

printf '\n**The converter** (`bench/convert.sh`): against the floor on doubles, %s records, median of %s rounds, the two sides in turn\n\n' "$count" "$runs"
echo "| job | input | \`real48\`, s | floor, s | floor / \`real48\` |"
echo "|---|---|---:|---:|---:|"
declare -A label=([random]="random bits" [short]="read from numerals of 1 to 7 digits")
for kind in random short; do
  row_of decode "${label[$kind]}" "$real48 decode $work/$kind.r48 > /dev/null 2>&1" \
    "$floor decode < $work/$kind.f64 > /dev/null"
  row_of encode "${label[$kind]}" "$real48 encode $work/$kind.txt > /dev/null" \
    "$floor encode < $work/$kind.f64.txt > /dev/null"
done

# Peak resident memory in KiB: the median of 5 runs.
peak() {
  local i
  for ((i = 0; i < 5; ++i)); do
    /usr/bin/time -f '%M' -o "$work/rss" bash -c "$1" >/dev/null 2>&1
    cat "$work/rss"
  done | sort -n | sed -n 3p
}
printf '\n**The converter, peak memory** in KiB, by the size of the input\n\n'
echo "| command | 10 MB | 100 MB |"
echo "|---|---:|---:|"
# Whole records of the random ones, repeated as often as it takes.
for mb in 10 100; do
  size=$((mb * 1000000 / 6 * 6))
  : >"$work/$mb.r48"
  while (($(stat -c %s "$work/$mb.r48") < size)); do cat "$work/random.r48" >>"$work/$mb.r48"; done
  truncate -s "$size" "$work/$mb.r48"
  "$real48" decode "$work/$mb.r48" >"$work/$mb.txt" 2>/dev/null
done
row() { echo "| $1 | $(peak "${2//SIZE/10}") | $(peak "${2//SIZE/100}") |"; }
row '`real48 decode`' "exec $real48 decode $work/SIZE.r48"
row '`real48 decode --exact`' "exec $real48 decode --exact $work/SIZE.r48"
row '`real48 encode`' "exec $real48 encode $work/SIZE.txt"
row '`real48 encode --nearest`' "exec $real48 encode --nearest $work/SIZE.txt"
