#!/usr/bin/env bash
# Installs what is missing (Google Benchmark and the libraries measured against) and builds the
# benchmarks, in the build directory of scripts/build.sh, whose other options it keeps. Each
# bench/<name>.cpp becomes the program $BUILD_DIR/bin/bench_<name>; run one with
# --benchmark_filter=<regex> to pick cases. BUILD_DIR, JOBS and CMake arguments work as for
# scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
QX_BENCH=ON QX_SKIP_EXAMPLES=1 bash scripts/build.sh "$@"
echo "benchmarks built:"
for f in bench/*.cpp; do echo "  $BUILD_DIR/bin/bench_$(basename "$f" .cpp)"; done
