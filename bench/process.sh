#!/usr/bin/env bash
# Whole-process benchmark: lagterm and lagterm-real against a floor program, the least any
# program can do for this job (bench/floor.c: one read, three numbers, one write).
#
#   bench/process.sh [RUNS]      RUNS timed runs of each program per input (default BENCH_RUNS,
#                                else 2000; any number from 1 on)
#
# Builds with the bench preset, then prints as Markdown tables, for each program, its median wall
# time as a ratio to the floor's, its minor page faults and its peak resident memory as ratios to
# the floor's (the memory with its spread), the reads and writes on the example input redirected
# from a file, and how the time grows with 1 KiB, 64 KiB and 1 MiB of blanks before the numbers.
# Every timed run is pinned to one processor (bench/pin.sh: BENCH_CPU, else the highest allowed). The absolute numbers and the system calls of
# each run go to a log (BENCH_LOG, else build/bench/process.log). The machine may be shared: the
# runs of the three programs are taken in alternating rounds so that a burst of load falls on all
# of them alike. Without hyperfine and jq the wall times are left out, without strace the system
# calls; the rest still runs. Works from any directory.
set -euo pipefail

runs=${1:-${BENCH_RUNS:-2000}}
rounds=20
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build="$root/build/bench"
mkdir -p "$build"
log=${BENCH_LOG:-$build/process.log}

# ---- Tools --------------------------------------------------------------------------------------
# bench/run.sh has installed them already: this is for a run of this script alone.
if [[ -z ${BENCH_LOG:-} ]]; then
  "$root/tools/install-deps.sh" bench || echo "process.sh: going on with what is installed"
  : >"$log"
  echo "absolute numbers and system calls: $log"
fi
command -v cc >/dev/null || { echo "process.sh: needs a C compiler: install gcc" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "process.sh: needs /usr/bin/time: install time" >&2; exit 1; }
timing=1
if ! command -v hyperfine >/dev/null || ! command -v jq >/dev/null; then
  timing=0
  echo "hyperfine or jq not found: the wall times are left out (install hyperfine and jq)"
fi
tracing=1
if ! command -v strace >/dev/null; then
  tracing=0
  echo "strace not found: the reads and writes are left out (install strace)"
fi

# ---- Build --------------------------------------------------------------------------------------
(cd "$root" && cmake --preset bench && cmake --build --preset bench) >>"$log" 2>&1 ||
  { echo "process.sh: the build failed; see $log" >&2; exit 1; }
floor="$build/bench/floor"
shell="$build/bench/redirect_shell"
cc -O2 -static -o "$floor" "$here/floor.c"
cc -O2 -static -o "$shell" "$here/redirect_shell.c"

names=(floor lagterm lagterm-real)
declare -A binary=([floor]="$floor" [lagterm]="$build/programs/lagterm"
                   [lagterm-real]="$build/programs/lagterm-real")

# All runs on one processor: a run that migrates mid-way pays for it in cold caches.
# shellcheck source=bench/pin.sh
source "$here/pin.sh"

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

# ---- Measurements -------------------------------------------------------------------------------
# Wall times of each program on one input, standard output to a file. Every command runs
# through the same minimal shell (bench/redirect_shell.c), whose start hyperfine measures and
# subtracts. The load on a shared machine drifts over seconds, so the runs are taken in many short
# rounds with the order of the programs rotating, and each program's ratio to the floor is the
# median of its per-round ratios: drift between rounds cancels out. A round in which hyperfine's
# estimate of the shell's start swallowed the floor's whole time (a median of 0) is left out of
# the ratios. Prints a JSON object with, for each program, the median wall time in microseconds
# over all runs and that ratio (null when no round counted).
time_input() {
  # At least one run per round (hyperfine would take 0 runs for ever), in at most as many rounds
  # as runs.
  local input=$1 total=$2 round name
  local rounds_here=$((total < rounds ? total : rounds))
  ((rounds_here >= 1)) || rounds_here=1
  local per_round=$((total / rounds_here))
  ((per_round >= 1)) || per_round=1
  local -a order=("${names[@]}")
  rm -f "$work"/round-*.json
  for ((round = 0; round < rounds_here; ++round)); do
    local -a commands=()
    for name in "${order[@]}"; do commands+=(-n "$name" "exec ${binary[$name]} < $input > $work/out"); done
    "${pin[@]}" hyperfine --shell "$shell" --style none --warmup 5 --runs "$per_round" \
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
                       ratio: ($rounds | map(select(.floor > 0) | .[$name] / .floor)
                               | if length > 0 then median else null end)}})
    | add' "$work"/round-*.json
}
field() { jq -r --arg n "$1" ".[\$n].$2" <<<"$3"; }

# Memory of 21 runs of the program, each beside a run of the floor: the ratio of the medians of
# their minor page faults, and of their peak resident sets with the lowest and highest ratio of one
# run to the floor's beside it. The page faults change by a few from run to run; the resident set
# moves with the way a program is started (by up to a tenth between runs of this script), so only
# its median over many runs with its spread says much. The runs go to the log.
memory_vs_floor() {
  local program=$1 input=$2 i
  for ((i = 0; i < 21; ++i)); do
    /usr/bin/time -f '%R %M' -o "$work/floor-memory" "$floor" <"$input" >"$work/out"
    /usr/bin/time -f '%R %M' -o "$work/memory" "$program" <"$input" >"$work/out"
    echo "$(cat "$work/floor-memory") $(cat "$work/memory")"
  done >"$work/memory-runs"
  { echo "$(basename "$program"): floor faults, floor KiB, faults, KiB per run:"
    sed 's/^/    /' "$work/memory-runs"; } >>"$log"
  median_of() { cut -d' ' -f"$1" "$work/memory-runs" | sort -n | sed -n 11p; }
  local spread
  spread=$(awk '{ print $4 / $2 }' "$work/memory-runs" | sort -g | sed -n '1p;$p' | tr '\n' ' ')
  faults=$(ratio "$(median_of 3)" "$(median_of 1)")
  resident=$(ratio "$(median_of 4)" "$(median_of 2)")
  resident+=$(awk -v low="${spread%% *}" -v high="${spread#* }" \
    'BEGIN { printf " (%.2f-%.2fx)", low, high }')
}

# The reads of standard input and writes of standard output of one run; the trace goes to the log.
count_calls() {
  local program=$1 input=$2
  strace -o "$work/trace" -e trace=read,write "$program" <"$input" >"$work/out"
  { echo "$program < $(basename "$input"):"; sed 's/^/    /' "$work/trace"; } >>"$log"
  reads=$(grep -c '^read(0,' "$work/trace")
  writes=$(grep -c '^write(1,' "$work/trace")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
times_floor() { if [[ $1 == null ]]; then echo "n/a"; else awk -v r="$1" 'BEGIN { printf "%.2fx", r }'; fi; }

# ---- Example input ------------------------------------------------------------------------------
heading="**Whole process** (\`bench/process.sh\`): the example input from a file"
((timing)) && heading+=", $runs timed runs of each in $((runs < rounds ? runs : rounds)) rounds"
((${#pin[@]})) && heading+=", on processor ${pin[2]}"
printf '\n%s\n\n' "$heading" | tee -a "$log"
((timing)) && times=$(time_input "$example" "$runs")
header="| program |"
rule="|---|"
((timing)) && header+=" wall time vs floor |" && rule+="---:|"
header+=" minor page faults vs floor | peak memory vs floor (range) |" && rule+="---:|---:|"
((tracing)) && header+=" reads of stdin / writes of stdout |" && rule+="---:|"
echo "$header"
echo "$rule"
for name in "${names[@]:1}"; do
  row="| \`$name\` |"
  ((timing)) && row+=" $(times_floor "$(field "$name" ratio "$times")") |"
  memory_vs_floor "${binary[$name]}" "$example"
  row+=" $faults | $resident |"
  if ((tracing)); then
    count_calls "${binary[$name]}" "$example"
    row+=" $reads / $writes |"
  fi
  echo "$row"
done
if ((timing)); then
  { echo "median wall times in us:"; jq -r 'to_entries[] | "    \(.key): \(.value.us)"' <<<"$times"; } >>"$log"
fi
if ((tracing)); then
  for name in "${names[@]}"; do
    strace -c -f -o "$work/summary" "${binary[$name]}" <"$example" >"$work/out"
    { echo "system calls of $name (strace -c -f):"; sed 's/^/    /' "$work/summary"; } >>"$log"
  done
fi

# ---- Growth with the input ----------------------------------------------------------------------
((timing || tracing)) || exit 0
shown=()
((timing)) && shown+=("median wall time in us (x floor)")
((tracing)) && shown+=("reads of standard input")
printf '\n**Blanks before the numbers**: %s\n\n' "$(IFS=,; echo "${shown[*]}" | sed 's/,/, /')"
header="| program |"
rule="|---|"
((timing)) && header+=" example | +1 KiB | +64 KiB | +1 MiB | us per KiB (1 MiB) |" &&
  rule+="---:|---:|---:|---:|---:|"
((tracing)) && header+=" reads at 1 MiB |" && rule+="---:|"
echo "$header"
echo "$rule"
declare -A grown
if ((timing)); then
  grown[0]=$times
  # Fewer runs for the large inputs, whose runs are longer and vary less.
  grown[1024]=$(time_input "$work/blanks-1024.txt" "$runs")
  grown[65536]=$(time_input "$work/blanks-65536.txt" $((runs / 2)))
  grown[1048576]=$(time_input "$work/blanks-1048576.txt" $((runs / 4)))
fi
for name in "${names[@]}"; do
  row="| \`$name\` |"
  if ((timing)); then
    for size in 0 1024 65536 1048576; do
      row+=$(printf ' %.1f (%s) |' "$(field "$name" us "${grown[$size]}")" \
        "$(times_floor "$(field "$name" ratio "${grown[$size]}")" | tr -d x)")
    done
    row+=$(awk -v big="$(field "$name" us "${grown[1048576]}")" \
      -v base="$(field "$name" us "${grown[0]}")" 'BEGIN { printf " %.3f |", (big - base) / 1024 }')
  fi
  if ((tracing)); then
    strace -o "$work/trace" -e trace=read "${binary[$name]}" <"$work/blanks-1048576.txt" >"$work/out"
    row+=" $(grep -c '^read(0,' "$work/trace") |"
  fi
  echo "$row"
done
printf '\n(1 MiB of blanks and the 10-byte example are 8193 buffers of at most 128 bytes: a program\n'
printf 'that reads one buffer at a time makes 8193 reads.)\n'
