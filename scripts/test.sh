#!/usr/bin/env bash
# Builds (when needed) and runs the whole test suite with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  QX_SKIP_EXAMPLES=1 bash scripts/build.sh
else
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
