#!/usr/bin/env bash
# Every benchmark of the project, in one go: installs what it can of tools/install-deps.sh's bench
# group, builds with the bench preset, says which peers are missing and so which columns or
# sections are left out, then runs the whole-process comparison and each benchmark executable.
# The screen gets the tables, in Markdown as the README has them; the raw output of every
# benchmark goes to one log, named at the start. Arguments go to each benchmark executable (for
# instance --benchmark_filter=mul); BENCH_RUNS sets the whole-process runs (default 2000) and
# BENCH_CPU the processor every benchmark is pinned to (default: the highest one allowed). Works
# from any directory.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$root/build/bench

# The benchmark executables in the order they run, each with the title of its tables.
benchmarks=(
  "real48_bench|**\`Real48\` operations**"
  "parse_bench|**Reading numbers**"
  "to_chars_bench|**Writing numbers**"
  "interface_bench|**The standard-shaped interface**"
)

"$root/tools/install-deps.sh" bench || echo "run.sh: going on with what is installed"
missing=()
for tool in cmake c++ cc; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  echo "run.sh: ${missing[*]} not found; install them with tools/install-deps.sh bench" >&2
  exit 1
fi

mkdir -p "$build"
export BENCH_LOG=$build/run.log
: >"$BENCH_LOG"
echo "raw output of every benchmark: $BENCH_LOG"
if ! (cd "$root" && cmake --preset bench && cmake --build --preset bench) >>"$BENCH_LOG" 2>&1; then
  grep -m 5 -i 'error' "$BENCH_LOG" >&2 || true
  echo "run.sh: the build failed (the benchmark library is libbenchmark-dev); see $BENCH_LOG" >&2
  exit 1
fi
cat "$build/bench/missing-peers.txt"

# process.sh says which of its own tools are missing before its first run.
"$here/process.sh"
# The converter against its floor on doubles, and its memory as the input grows.
"$here/convert.sh"

# One processor for the whole run: a benchmark that migrates mid-way pays for it in cold caches.
# shellcheck source=bench/pin.sh
source "$here/pin.sh"
# Debian builds the benchmark library with its assertions on, so it warns "Library was built as
# DEBUG" at the top of each log: that concerns the library's bookkeeping around the timed loops,
# not the code they time, which the bench preset builds as Release.
for entry in "${benchmarks[@]}"; do
  name=${entry%%|*}
  grep -qx "$name" "$build/bench/benchmarks.txt" || continue  # its peer is missing, said above
  printf '\n%s (`%s`)\n' "${entry#*|}" "$name"
  echo "---- $name (the library's DEBUG warning is Debian's build of it, and harmless)" >>"$BENCH_LOG"
  "${pin[@]}" "$build/bench/$name" "$@" 2>>"$BENCH_LOG" ||
    { echo "run.sh: $name failed; see $BENCH_LOG" >&2; exit 1; }
done
