#!/usr/bin/env bash
# Installs what is missing, builds every library, test and benchmark, and runs the examples.
# BUILD_DIR (default build) and QX_SANITIZE (ON/OFF) select the build; QX_CMAKE_ARGS and any
# arguments given to this script are passed to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
# shellcheck disable=SC2086  # QX_CMAKE_ARGS holds several arguments
cmake -S . -B "$BUILD_DIR" -G Ninja -DQX_SANITIZE="${QX_SANITIZE:-OFF}" ${QX_CMAKE_ARGS:-} "$@"
cmake --build "$BUILD_DIR" -j "$JOBS"
if [ "${QX_SKIP_EXAMPLES:-0}" != 1 ]; then
  cmake --build "$BUILD_DIR" --target run-examples
fi
