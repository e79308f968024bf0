#!/usr/bin/env bash
# Installs what is missing, builds the libraries and the examples, and runs the examples.
#
# A new build directory is configured with QX_TESTS=OFF, QX_BENCH=OFF, QX_EXAMPLES=ON and
# QX_SANITIZE=OFF; an existing one keeps the options it was configured with. Any of these set
# in the environment (QX_TESTS=ON bash scripts/build.sh) applies either way, and so do CMake
# arguments given in QX_CMAKE_ARGS or to this script (which come last). The packages installed
# follow the options: the test set with the tests, the benchmark set with the benchmarks
# (scripts/deps.sh).
# BUILD_DIR (default build) is the build directory, JOBS (default: every core) the parallel
# jobs; QX_SKIP_EXAMPLES=1 builds the examples without running them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
# shellcheck disable=SC2206  # QX_CMAKE_ARGS holds several arguments
args=(${QX_CMAKE_ARGS:-} "$@")
cache="$BUILD_DIR/CMakeCache.txt"

# The value an option will have once configured: the last -D<name>= argument, else the
# environment, else the build directory's cache, else the default ($2). Prints ON or OFF.
effective() {
  local name=$1 value=$2 a
  if [ -f "$cache" ]; then
    a=$(sed -n "s/^$1:BOOL=//p" "$cache")
    value=${a:-$value}
  fi
  value=${!name:-$value}
  for a in "${args[@]}"; do
    case $a in -D"$name"=* | -D"$name":BOOL=*) value=${a#*=} ;; esac
  done
  case ${value^^} in
    ON | 1 | TRUE | YES | Y) echo ON ;;
    *) echo OFF ;;
  esac
}

options=()
for o in QX_TESTS=OFF QX_BENCH=OFF QX_EXAMPLES=ON QX_SANITIZE=OFF; do
  name=${o%%=*}
  if [ -n "${!name:-}" ]; then
    options+=("-D$name=${!name}")
  elif [ ! -f "$cache" ]; then
    options+=("-D$o")
  fi
done

sets=(build)
if [ "$(effective QX_TESTS OFF)" = ON ]; then sets+=(test); fi
if [ "$(effective QX_BENCH OFF)" = ON ]; then sets+=(bench); fi
bash scripts/deps.sh "${sets[@]}"

cmake -S . -B "$BUILD_DIR" -G Ninja "${options[@]}" "${args[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS"
if [ "$(effective QX_EXAMPLES ON)" = ON ] && [ "${QX_SKIP_EXAMPLES:-0}" != 1 ]; then
  cmake --build "$BUILD_DIR" --target run-examples
fi
