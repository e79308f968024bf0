#!/usr/bin/env bash
# Installs the Debian 12 packages of the named sets, when any is missing (as root, or through
# sudo). With no argument, the build set.
#   build  what the libraries and the examples need: the compiler, CMake, Ninja, pkg-config,
#          GMP, fmt, xxHash and ICU
#   test   the test frameworks (GoogleTest, GMock, RapidCheck) and the date libraries the
#          calendar tests compare against
#   bench  Google Benchmark and the libraries the benchmarks measure against
#   ci     the formatter and Python for the format and include checks
#   all    every set
set -euo pipefail
build=(cmake ninja-build g++ pkg-config libgmp-dev libfmt-dev libxxhash-dev libicu-dev)
test=(libgtest-dev libgmock-dev librapidcheck-dev libhowardhinnant-date-dev libcctz-dev)
bench=(libbenchmark-dev libabsl-dev uuid-dev liblcms2-dev libboost-url1.81-dev liburiparser-dev
       libutfcpp-dev libfast-float-dev libhowardhinnant-date-dev librange-v3-dev)
ci=(clang-format python3)
sets=("$@")
if ((${#sets[@]} == 0)); then sets=(build); fi
pkgs=()
for s in "${sets[@]}"; do
  case $s in
    build) pkgs+=("${build[@]}") ;;
    test) pkgs+=("${test[@]}") ;;
    bench) pkgs+=("${bench[@]}") ;;
    ci) pkgs+=("${ci[@]}") ;;
    all) pkgs+=("${build[@]}" "${test[@]}" "${bench[@]}" "${ci[@]}") ;;
    *)
      echo "scripts/deps.sh: unknown set '$s' (build, test, bench, ci, all)" >&2
      exit 2
      ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" &&
    [[ " ${missing[*]} " != *" $p "* ]]; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
