#!/usr/bin/env bash
# The portable form of the headers holds no 128-bit integer, no inline assembly and no SIMD
# intrinsics: every line that the headers under real48/ contribute to a program that includes all
# of them, once preprocessed with REAL48_PORTABLE, is searched for them.
#
# usage: portable_headers_test.sh CXX_COMPILER SOURCE_DIR
set -euo pipefail
compiler=$1
source_dir=$2

program=$(mktemp --suffix=.cpp)
trap 'rm -f "$program"' EXIT
for header in "$source_dir"/real48/include/real48/*.h; do
  name=$(basename "$header")
  [[ $name == fmt.h ]] && continue  # needs the fmt library, and adds no code of its own
  echo "#include <real48/$name>" >>"$program"
done

found=$("$compiler" -std=c++20 -DREAL48_PORTABLE=1 -E -I "$source_dir/real48/include" "$program" |
  awk -v dir="$source_dir/real48/include/" '
    /^# [0-9]+ "/ { file = $3; gsub(/"/, "", file); next }
    index(file, dir) == 1 && /__int128|(^|[^_a-z])asm[ (]|__asm|_mm/ { print file ": " $0 }')
if [[ -n $found ]]; then
  echo "portable_headers_test: the portable form still holds:" >&2
  echo "$found" >&2
  exit 1
fi
echo "portable_headers_test: the headers' portable form holds no 128-bit integer, assembly or SIMD"
