#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it as a stranger would: runs the installed
# programs, looks for their manual pages and copyright files, and builds a small program against the
# installed real48 library twice: through its CMake package, and through pkg-config.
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
  input=${example_input[$program]:-}
  [[ -n $input ]] || fail "no example input for $program"
  status=0
  output=$(printf "$input" | "$installed" | od -An -c | tr -s ' ') || status=$?
  [[ $status -eq 0 ]] || fail "$program exited with status $status"
  [[ $output == ' 5 5 \r \n' ]] || fail "$program wrote '$output' instead of 55 CR LF"

  pages=("$prefix"/share/man/man1/"$program".1*)
  [[ -f ${pages[0]} ]] || fail "the manual page of $program is not installed in share/man/man1/"
  title=${program^^}
  title=${title//-/\\-}  # roff writes a hyphen in the title as \-
  gzip -cdf "${pages[0]}" | grep -qF ".TH $title " ||
    fail "${pages[0]} is not the manual page of $program"
done

# Only the library's own headers are installed, all under real48/: the reader of console text
# stays with the programs, and the numeral syntax is compiled into the text conversions.
for header in real48.h value.h operations.h double.h parse_real.h to_chars.h; do
  [[ -f $prefix/include/real48/$header ]] || fail "real48/$header is not installed"
done
others=$(find "$prefix/include" -type f ! -path "$prefix/include/real48/*")
[[ -z $others ]] || fail "headers that are not the library's are installed: $others"

# The license, as each Debian package's copyright file.
for package in lagterm libreal48-dev; do
  cmp -s "$prefix/share/doc/$package/copyright" "$(dirname "$0")/../LICENSE" ||
    fail "share/doc/$package/copyright is not the license"
done

# The pkg-config file lies beside the CMake package.
pc_files=("$prefix"/lib*/pkgconfig/real48.pc)
[[ -f ${pc_files[0]} ]] || fail "real48.pc is not installed in lib/pkgconfig/"
[[ -f $(dirname "${pc_files[0]}")/../cmake/real48/real48Config.cmake ]] ||
  fail "real48.pc is not beside the CMake package"

# A program of another project, built against the installed package only: it reads numerals,
# computes with them and prints the result, as a numeral that reads back and as a double.
mkdir "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(tenth CXX)
find_package(real48 1 REQUIRED)
# A shared library of theirs built on it, as a plug-in reading old data would be.
add_library(tenth_value SHARED tenth_value.cpp)
target_link_libraries(tenth_value PRIVATE real48::text)
add_executable(tenth tenth.cpp)
target_link_libraries(tenth PRIVATE real48::real48 tenth_value)
EOF
cat >"$work/consumer/tenth_value.cpp" <<'EOF'
#include <real48/parse_real.h>
#include <real48/to_chars.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The reader lives in the library itself, so this also proves that it was linked.
real48::Real48 read_numeral(std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const real48::ParsedReal parsed = real48::parse_real(bytes);
  return parsed.ok() && parsed.left == 0 ? parsed.value : real48::Real48{};
}

std::string write_numeral(real48::Real48 value) {
  return std::string(real48::to_chars(value).view());
}
EOF
cat >"$work/consumer/tenth.cpp" <<'EOF'
#include <real48/real48.h>

#include <cstdio>
#include <string>
#include <string_view>

real48::Real48 read_numeral(std::string_view text);
std::string write_numeral(real48::Real48 value);

int main() {
  const real48::RealResult tenth = real48::real_div(read_numeral("1"), real48::real_from_integer(10));
  const real48::RealResult sum = real48::real_add(tenth.value, read_numeral("-1e-1"));
  if (tenth.overflow || sum.overflow || !(read_numeral("0.1") == tenth.value)) return 1;
  for (const auto byte : tenth.value.bytes()) std::printf("%02x ", byte);
  std::printf("%s %.15g %g\n", write_numeral(tenth.value).c_str(), real48::to_double(tenth.value),
              real48::to_double(sum.value));
}
EOF
cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer/build" >>"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log" >&2; fail "a project using find_package(real48) did not build"; }
output=$("$work/consumer/build/tenth")
expected='7d cd cc cc cc 4c .1 0.100000000000023 0'
[[ $output == "$expected" ]] ||
  fail "1/10 and 0.1 through the installed library gave '$output'"

# The same program built by hand, as another build system would, with only what pkg-config says;
# PKG_CONFIG_LIBDIR keeps a real48 installed on the machine out of the search.
command -v pkg-config >/dev/null || fail "pkg-config is not installed"
pc_dir=$(dirname "${pc_files[0]}")
flags=$(PKG_CONFIG_LIBDIR=$pc_dir pkg-config --cflags --libs real48) ||
  fail "pkg-config cannot read $pc_dir/real48.pc"
# shellcheck disable=SC2086  # the flags are words
"$compiler" -std=c++20 $link_flags -o "$work/tenth_pc" "$work/consumer/tenth.cpp" \
  "$work/consumer/tenth_value.cpp" $flags >"$work/pkg-config.log" 2>&1 ||
  { cat "$work/pkg-config.log" >&2; fail "the program did not build with pkg-config's flags ($flags)"; }
output=$("$work/tenth_pc")
[[ $output == "$expected" ]] ||
  fail "1/10 and 0.1 through the installed library, built with pkg-config, gave '$output'"

echo "install_test: installed ${programs[*]} with manual pages, and built a program that reads," \
  "computes and prints with real48, with find_package and with pkg-config"
