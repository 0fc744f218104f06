#!/usr/bin/env bash
# The long differential check of to_chars: the library of an older commit against the work tree,
# on the same seeded values of every class (bench/to_chars_differential.cpp), with the rules the
# older code had not met yet applied to its output. Opt-in: neither the tests nor bench/run.sh run
# it. Prints, for each chunk and in all, the values compared and the lines that differ, and the
# first differences it finds; the status is 1 when any line differs.
#
#   bench/to_chars_differential.sh [VALUES_PER_CLASS] [OLD_COMMIT] [JOBS]
#
# Defaults: 50 million values of each of the four classes, commit 12f6e33 (the last before the
# tie rule and the conventional zero), 4 chunks at once. Everything goes under build/differential,
# or the folder DIFFERENTIAL_DIR names.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
per_class=${1:-50000000}
old_commit=${2:-12f6e33}
jobs=${3:-4}
work=${DIFFERENTIAL_DIR:-$root/build/differential}
mkdir -p "$work"

# The older library from its own commit, exported rather than checked out, so the repository's
# work trees stay as they are.
rm -rf "$work/old-src"
mkdir -p "$work/old-src"
git -C "$root" archive "$old_commit" | tar -x -C "$work/old-src"
build_library() {  # source folder, build folder
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DLAGTERM_BUILD_TESTS=OFF >/dev/null
  cmake --build "$2" --target real48_text -j "$jobs" >/dev/null
}
build_library "$work/old-src" "$work/old-build"
build_library "$root" "$work/new-build"
build_generator() {  # source folder, build folder, program
  # The operations became headers alone after some older commits, which still link them.
  local libraries=("$2/real48/libreal48_text.a")
  if [[ -f "$2/real48/libreal48.a" ]]; then libraries+=("$2/real48/libreal48.a"); fi
  c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -I"$1/real48/include" -I"$1/numerals/include" \
    -I"$root/tests/support" "$here/to_chars_differential.cpp" "${libraries[@]}" -o "$3"
}
build_generator "$work/old-src" "$work/old-build" "$work/old-side"
build_generator "$root" "$work/new-build" "$work/new-side"

# Each chunk its own seed; the two sides of a chunk are compared as streams, line by line.
chunk=$(((per_class + jobs - 1) / jobs))
start=$(date +%s)
compare_chunk() {  # seed
  paste -d '|' <("$work/old-side" "$1" "$chunk" --as-now) <("$work/new-side" "$1" "$chunk") |
    awk -F '|' -v seed="$1" '
      $1 != $2 { if (++differ <= 10) print "seed " seed ": old " $1 " | new " $2 }
      END { printf "seed %s: %d values, %d differ\n", seed, NR, differ }'
}
for ((j = 0; j < jobs; j++)); do compare_chunk $((0x5eed0000 + j)) >"$work/chunk-$j.log" & done
wait
cat "$work"/chunk-*.log
values=$(awk '/values,/ { n += $3 } END { print n }' "$work"/chunk-*.log)
differ=$(awk '/values,/ { n += $5 } END { print n }' "$work"/chunk-*.log)
echo "in all: $values values ($((values / 4)) of each class), $differ differ," \
  "$(($(date +%s) - start)) s"
((differ == 0))
