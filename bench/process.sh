#!/usr/bin/env bash
# Whole-process benchmark: lagterm and lagterm-real against a floor program, the least any
# program can do for this job (bench/floor.c: one read, three numbers, one write).
#
#   bench/process.sh [RUNS]      RUNS timed runs of each program per input (default 2000)
#
# Builds with the bench preset, then reports for each program the median wall time and its ratio
# to the floor's, the peak resident memory and its ratio, the system calls of one run, the reads
# and writes on the example input redirected from a file, and how the time grows with 1 KiB,
# 64 KiB and 1 MiB of blanks before the numbers. The machine may be shared: the runs of the three
# programs are taken in alternating rounds so that a burst of load falls on all of them alike.
# Works from any directory; needs root only to install missing tools.
set -euo pipefail

runs=${1:-2000}
rounds=20
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build="$root/build/bench"

# ---- Tools --------------------------------------------------------------------------------------
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v strace >/dev/null || missing+=(strace)
[[ -x /usr/bin/time ]] || missing+=(time)
command -v jq >/dev/null || missing+=(jq)
command -v cc >/dev/null || missing+=(gcc)
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing tools: ${missing[*]} (install them, or run once as root)" >&2
    exit 1
  fi
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# ---- Build --------------------------------------------------------------------------------------
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
floor="$build/bench/floor"
shell="$build/bench/redirect_shell"
cc -O2 -static -o "$floor" "$here/floor.c"
cc -O2 -static -o "$shell" "$here/redirect_shell.c"

names=(floor lagterm)
declare -A binary=([floor]="$floor" [lagterm]="$build/programs/lagterm")
if [[ -x "$build/programs/lagterm-real" ]]; then
  names+=(lagterm-real)
  binary[lagterm-real]="$build/programs/lagterm-real"
else
  echo "note: lagterm-real is not built yet; it is left out" >&2
fi

# All runs on one processor: a run that migrates mid-way pays for it in cold caches.
pin=""
if command -v taskset >/dev/null; then pin="taskset -c $(($(nproc) - 1))"; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example: "1", "2", "10", each ended by CR LF; the term is 55.
example="$work/example.txt"
printf '1\r\n2\r\n10\r\n' >"$example"
blanks() { head -c "$1" /dev/zero | tr '\0' ' '; }
for size in 1024 65536 1048576; do
  { blanks "$size"; cat "$example"; } >"$work/blanks-$size.txt"
done

for name in "${names[@]}"; do
  out=$("${binary[$name]}" <"$example" | od -An -c | tr -s ' ')
  if [[ $out != " 5 5 \r \n" ]]; then
    echo "$name does not write 55 on the example input: $out" >&2
    exit 1
  fi
done

# ---- Timing -------------------------------------------------------------------------------------
# Wall times of each program on one input, standard output to a file. Every command runs
# through the same minimal shell (bench/redirect_shell.c), whose start hyperfine measures and
# subtracts. The load on a shared machine drifts over seconds, so the runs are taken in many short
# rounds with the order of the programs rotating, and each program's ratio to the floor is the
# median of its per-round ratios: drift between rounds cancels out. Prints a JSON object with, for
# each program, the median wall time in microseconds over all runs and that ratio.
time_input() {
  local input=$1 per_round=$(( $2 / rounds )) round name
  local -a order=("${names[@]}")
  rm -f "$work"/round-*.json
  for ((round = 0; round < rounds; ++round)); do
    local -a commands=()
    for name in "${order[@]}"; do commands+=(-n "$name" "exec ${binary[$name]} < $input > $work/out"); done
    $pin hyperfine --shell "$shell" --style none --warmup 5 --runs "$per_round" \
      --export-json "$work/round-$(printf %03d "$round").json" "${commands[@]}" >/dev/null 2>&1
    order=("${order[@]:1}" "${order[0]}")
  done
  jq -s '
    def median: sort | if length % 2 == 1 then .[length / 2 | floor]
                       else (.[length / 2 - 1] + .[length / 2]) / 2 end;
    (map(.results | map({(.command): .median}) | add)) as $rounds
    | [.[].results[]] | group_by(.command)
    | map(.[0].command as $name
          | {($name): {us: ([.[].times[]] | median * 1e6),
                       ratio: ($rounds | map(.[$name] / .floor) | median)}})
    | add' "$work"/round-*.json
}

# Median peak resident set in KiB over 21 runs.
peak_rss() {
  local program=$1 input=$2 i
  for ((i = 0; i < 21; ++i)); do
    /usr/bin/time -f '%M' -o "$work/rss" "$program" <"$input" >"$work/out"
    cat "$work/rss"
  done | sort -n | sed -n 11p
}

printf '\n## Wall time and peak memory on the example input (%s runs each)\n\n' "$runs"
times=$(time_input "$example" "$runs")
floor_rss=$(peak_rss "$floor" "$example")
printf '| program | median wall time (us) | x floor (median of %d rounds) | peak RSS (KiB, median) | x floor |\n' "$rounds"
printf '|---|---:|---:|---:|---:|\n'
for name in "${names[@]}"; do
  rss=$(peak_rss "${binary[$name]}" "$example")
  printf '| %s | %.1f | %.3f | %d | %.2f |\n' "$name" "$(jq -r --arg n "$name" '.[$n].us' <<<"$times")" \
    "$(jq -r --arg n "$name" '.[$n].ratio' <<<"$times")" "$rss" "$(jq -n "$rss / $floor_rss")"
done

# ---- System calls -------------------------------------------------------------------------------
printf '\n## Reads of standard input and writes of standard output, example from a file to a file\n\n'
for name in "${names[@]}"; do
  strace -o "$work/trace" -e trace=read,write "${binary[$name]}" <"$example" >"$work/out"
  printf '%s: %d read(0) and %d write(1)\n' "$name" "$(grep -c '^read(0,' "$work/trace")" \
    "$(grep -c '^write(1,' "$work/trace")"
  sed 's/^/    /' "$work/trace"
done

printf '\n## System calls of one run (strace -c -f), example from a file to a file\n'
for name in "${names[@]}"; do
  printf '\n### %s\n\n' "$name"
  strace -c -f -o "$work/summary" "${binary[$name]}" <"$example" >"$work/out"
  sed 's/^/    /' "$work/summary"
done

# ---- Growth with the input ----------------------------------------------------------------------
printf '\n## Blanks before the numbers: median wall time in us (x floor), reads of standard input\n\n'
printf '| program | example | +1 KiB | +64 KiB | +1 MiB | us per KiB (1 MiB) | reads at 1 MiB |\n'
printf '|---|---:|---:|---:|---:|---:|---:|\n'
declare -A grown
grown[0]=$times
# Fewer runs for the large inputs, whose runs are longer and vary less.
grown[1024]=$(time_input "$work/blanks-1024.txt" "$runs")
grown[65536]=$(time_input "$work/blanks-65536.txt" $((runs / 2)))
grown[1048576]=$(time_input "$work/blanks-1048576.txt" $((runs / 4)))
for name in "${names[@]}"; do
  row="| $name"
  for size in 0 1024 65536 1048576; do
    row+=$(printf ' | %.1f (%.2f)' "$(jq -r --arg n "$name" '.[$n].us' <<<"${grown[$size]}")" \
      "$(jq -r --arg n "$name" '.[$n].ratio' <<<"${grown[$size]}")")
  done
  base=$(jq -r --arg n "$name" '.[$n].us' <<<"${grown[0]}")
  big=$(jq -r --arg n "$name" '.[$n].us' <<<"${grown[1048576]}")
  strace -o "$work/trace" -e trace=read "${binary[$name]}" <"$work/blanks-1048576.txt" >"$work/out"
  reads=$(grep -c '^read(0,' "$work/trace")
  row+=$(printf ' | %.3f | %d |' "$(jq -n "($big - $base) / 1024")" "$reads")
  echo "$row"
done
printf '\n(1 MiB of blanks and the 10-byte example are 8193 buffers of at most 128 bytes: a program\n'
printf 'that reads one buffer at a time makes 8193 reads.)\n'
