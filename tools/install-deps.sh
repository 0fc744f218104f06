#!/usr/bin/env bash
# Installs the Debian packages that a kind of work on this project needs and this machine lacks.
# The one list of the project's packages: the README's commands, CI and the benchmarks all come
# here, so that CI installs the way a newcomer does.
#
#   tools/install-deps.sh GROUP...
#
#   build   compile the programs (every other group brings this one along)
#   test    the test suite
#   ci      what .ci/run checks besides the tests: format, manual pages, Debian packages
#   bench   the benchmarks and their peers (also: benchmarks)
#   fuzz    the fuzz targets (also: fuzzing)
#
# Asks dpkg what is missing and installs only that: apt-get update once, then one apt-get
# install. A second run installs nothing. Needs root, or sudo; never reads standard input.
set -euo pipefail

declare -A packages=(
  [build]="cmake make gcc g++"
  [test]="libgtest-dev pkg-config libfmt-dev"
  [ci]="git clang-format groff-base man-db dpkg-dev lintian"
  [bench]="libbenchmark-dev libmpfr-dev libfast-float-dev hyperfine strace time jq"
  [fuzz]="clang libclang-rt-14-dev"
)
declare -A aliases=([benchmarks]=bench [fuzzing]=fuzz)

usage() {
  echo "usage: $0 GROUP... (groups: ${!packages[*]})" >&2
  exit 2
}
(($#)) || usage

wanted=(${packages[build]})
for group in "$@"; do
  group=${aliases[$group]:-$group}
  [[ -v packages[$group] ]] || { echo "$0: no group '$group'" >&2; usage; }
  wanted+=(${packages[$group]})
done

missing=()
for package in "${wanted[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] && continue
  [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) == ii* ]] ||
    missing+=("$package")
done
if ((${#missing[@]} == 0)); then
  echo "install-deps: nothing to install for $*"
  exit 0
fi

# What to do by hand when this script cannot install.
by_hand() {
  echo "As root, run: apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
}

if ((EUID == 0)); then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
  # Without a terminal sudo cannot ask for a password: fail at once instead of waiting.
  [[ -t 0 ]] || as_root+=(-n)
else
  echo "install-deps: missing ${missing[*]}; this needs root, and sudo is not installed." >&2
  by_hand
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq </dev/null &&
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends "${missing[@]}" </dev/null ||
  { echo "install-deps: could not install ${missing[*]}." >&2; by_hand; }
