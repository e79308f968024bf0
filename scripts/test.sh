#!/usr/bin/env bash
# Installs what is missing, builds the libraries and the tests (in the build directory of
# scripts/build.sh, whose other options it keeps) and runs the whole test suite with ctest.
# BUILD_DIR, JOBS and CMake arguments work as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
QX_TESTS=ON QX_SKIP_EXAMPLES=1 bash scripts/build.sh "$@"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
