#!/usr/bin/env bash
# Every benchmark of the project, in one go: builds with the bench preset, then runs the Real48
# operations, the number readers and the whole-process comparison, each of which ends with its
# table of ratios. Works from any directory.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
# One processor for the whole run: a benchmark that migrates mid-way pays for it in cold caches.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(($(nproc) - 1))"); fi
"${pin[@]}" "$root/build/bench/bench/real48_bench" "$@"
"${pin[@]}" "$root/build/bench/bench/parse_bench" "$@"
"${pin[@]}" "$root/build/bench/bench/to_chars_bench" "$@"
"$here/process.sh"
