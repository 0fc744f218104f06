#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, assertions on) and runs every target at once for SECONDS (default 30),
# each from its seed corpus in fuzz/corpus/<target>/. Exits non-zero if any target finds an input
# that crashes it, breaks one of its checks, hangs or runs out of memory.
#
# What a run finds stays out of the committed corpus, in fuzz/corpus-run/ (ignored by git):
#   <target>/            the grown corpus; a later run goes on from it, delete it to start afresh
#   artifacts/<target>/  crash-*, timeout-*, oom-* inputs, replayed by `<binary> <file>`
#   logs/<target>.log    libFuzzer's output
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-30}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds]" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/fuzz
run=fuzz/corpus-run
mkdir -p "$run/logs"

targets=()
for corpus in fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done

# Input lengths beyond what a target reads only slow the search down.
max_len_of() {
  case $1 in
    real48_ops_fuzz) echo 12 ;;     # two six-byte operands
    to_chars_fuzz) echo 6 ;;        # one six-byte value
    parse_real_fuzz) echo 64 ;;     # the reader's token limit
    converter_lines_fuzz) echo 10000 ;;  # lines past the line limit of 4096 bytes
    charconv_fuzz) echo 256 ;;      # text, a few dozen records, one value with its format
    *) echo 4096 ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  [[ -x $bin/$target ]] || { echo "$target: no fuzz binary in $bin" >&2; exit 1; }
  mkdir -p "$run/$target" "$run/artifacts/$target"
  cp -n fuzz/corpus/"$target"/* "$run/$target"/ 2>/dev/null || true
  "$bin/$target" "$run/$target" \
    -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$run/artifacts/$target/" \
    >"$run/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$run/logs/$target.log
  if wait "${pids[$i]}"; then
    # The last status line holds the coverage (cov:, ft:) and the corpus size (corp:).
    status=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
    executed=$(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "$target: ok, ${executed:-?} executions; ${status:-no status line}"
  else
    failed=1
    echo "$target: FAILED; the end of $log:" >&2
    tail -n 40 "$log" >&2
    echo "inputs that failed: $(ls "$run/artifacts/$target" 2>/dev/null | tr '\n' ' ')" >&2
  fi
done
exit "$failed"
