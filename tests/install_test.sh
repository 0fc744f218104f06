#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it as a stranger would: runs the installed
# programs, looks for their manual pages and copyright files, and builds a program that uses all of
# the real48 library every way a project takes it in.
#
# usage: install_test.sh BUILD_DIR CXX_COMPILER CONSUMER_LINK_FLAGS PROGRAM...
set -euo pipefail

build=$1
compiler=$2
link_flags=$3
shift 3
programs=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# Each program with an input whose answer is 55, as it reads it.
declare -A example_input=(
  [lagterm]='1\r\n2\r\n10\r\n'
  [lagterm-real]='1\r\n2\r\n9.5\r\n'
)
for program in "${programs[@]}"; do
  installed=$prefix/bin/$program
  [[ -x $installed ]] || fail "$program is not installed in bin/"
  if [[ $program == real48 ]]; then
    # The converter: a numeral to its record and back.
    output=$(printf '0.1\n' | "$installed" encode | "$installed" decode) ||
      fail "real48 encode | real48 decode failed"
    [[ $output == 0.1 ]] || fail "real48 encode | real48 decode gave '$output' for 0.1"
  fi
  input=${example_input[$program]:-}
  if [[ $program != real48 ]]; then
    [[ -n $input ]] || fail "no example input for $program"
    status=0
    output=$(printf "$input" | "$installed" | od -An -c | tr -s ' ') || status=$?
    [[ $status -eq 0 ]] || fail "$program exited with status $status"
    [[ $output == ' 5 5 \r \n' ]] || fail "$program wrote '$output' instead of 55 CR LF"
  fi

  pages=("$prefix"/share/man/man1/"$program".1*)
  [[ -f ${pages[0]} ]] || fail "the manual page of $program is not installed in share/man/man1/"
  title=${program^^}
  title=${title//-/\\-}  # roff writes a hyphen in the title as \-
  gzip -cdf "${pages[0]}" | grep -qF ".TH $title " ||
    fail "${pages[0]} is not the manual page of $program"
done

# Only the library's own headers are installed, all under real48/: the reader of console text
# stays with the programs, and the numeral syntax is compiled into the text conversions.
for header in real48.h value.h operations.h arithmetic.h limits.h double.h records.h parse_real.h \
  to_chars.h charconv.h nearest.h ostream.h format.h fmt.h; do
  [[ -f $prefix/include/real48/$header ]] || fail "real48/$header is not installed"
done
others=$(find "$prefix/include" -type f ! -path "$prefix/include/real48/*")
[[ -z $others ]] || fail "headers that are not the library's are installed: $others"

# The license, as each Debian package's copyright file.
for package in lagterm libreal48-dev; do
  cmp -s "$prefix/share/doc/$package/copyright" "$(dirname "$0")/../LICENSE" ||
    fail "share/doc/$package/copyright is not the license"
done

# What only the Debian packages need stays out of a prefix: lintian's overrides.
[[ ! -e $prefix/share/lintian ]] || fail "share/lintian/ is installed; it belongs in the packages"

# The pkg-config file lies beside the CMake package.
pc_files=("$prefix"/lib*/pkgconfig/real48.pc)
[[ -f ${pc_files[0]} ]] || fail "real48.pc is not installed in lib/pkgconfig/"
[[ -f $(dirname "${pc_files[0]}")/../cmake/real48/real48Config.cmake ]] ||
  fail "real48.pc is not beside the CMake package"

# A program of another project that uses every part of the library's interface
# (tests/consumer), built with strict warnings as errors: against the installed package through
# find_package and through pkg-config alone, with each compiler at hand, and from the sources as a
# subproject through add_subdirectory and through FetchContent, with the build's own compiler.
# A sanitized build's library links only with the compiler that built it.
source_dir=$(cd "$(dirname "$0")/.." && pwd)
consumer=$source_dir/tests/consumer
compilers=("$compiler")
if [[ -z $link_flags ]]; then
  for other in g++ clang++; do
    command -v "$other" >/dev/null && [[ $(command -v "$other") != "$(command -v "$compiler")" ]] &&
      compilers+=("$other")
  done
fi
expected='0.1 0.03333333333335 0 1
0.033 1.000000e-01 -0.1      0.1|
exponent out of range, too large, no numeral
0.10000000000002274 -2.5 9.999999999999182e+37
cc
2 1.8190e-12 461168601843e7 0.03333333333335 0.1000000000000227373675443232059478759765625 100'

# build_consumer NAME COMPILER CMAKE_ARGUMENT...: configures, builds and runs the consumer.
build_consumer() {
  local name=$1 cxx=$2 build_dir=$work/consumer-$1 output
  shift 2
  cmake -S "$consumer" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_EXE_LINKER_FLAGS="$link_flags" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "$@" >"$build_dir.log" 2>&1 &&
    cmake --build "$build_dir" -j 4 >>"$build_dir.log" 2>&1 ||
    { cat "$build_dir.log" >&2; fail "the consumer did not build ($name, $cxx)"; }
  output=$("$build_dir/tenth") || fail "the consumer failed ($name, $cxx)"
  [[ $output == "$expected" ]] || fail "the consumer ($name, $cxx) wrote '$output'"
}

for cxx in "${compilers[@]}"; do
  build_consumer "find_package-$(basename "$cxx")" "$cxx" -DCMAKE_PREFIX_PATH="$prefix"
done
build_consumer add_subdirectory "$compiler" -DREAL48_SOURCE_DIR="$source_dir"
build_consumer FetchContent "$compiler" -DREAL48_FETCH_DIR="$source_dir"

# As another build system would, with only what pkg-config says (fmt's flags from its own file);
# PKG_CONFIG_LIBDIR keeps a real48 installed on the machine out of the search.
command -v pkg-config >/dev/null || fail "pkg-config is not installed"
pc_dir=$(dirname "${pc_files[0]}")
flags=$(PKG_CONFIG_LIBDIR=$pc_dir pkg-config --cflags --libs real48) ||
  fail "pkg-config cannot read $pc_dir/real48.pc"
fmt_flags=$(pkg-config --cflags --libs fmt) || fail "pkg-config knows no fmt (libfmt-dev)"
for cxx in "${compilers[@]}"; do
  # shellcheck disable=SC2086  # the flags are words
  "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror $link_flags \
    -o "$work/tenth_pc" "$consumer/tenth.cpp" "$consumer/tenth_value.cpp" $flags $fmt_flags \
    >"$work/pkg-config.log" 2>&1 ||
    { cat "$work/pkg-config.log" >&2; fail "the consumer did not build with pkg-config's flags ($flags, $cxx)"; }
  output=$("$work/tenth_pc")
  [[ $output == "$expected" ]] || fail "the consumer built by $cxx with pkg-config wrote '$output'"
done

echo "install_test: installed ${programs[*]} with manual pages, and built a program that uses all" \
  "of real48 with find_package, pkg-config (${compilers[*]}), add_subdirectory and FetchContent"
