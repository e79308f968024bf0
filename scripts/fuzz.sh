#!/usr/bin/env bash
# Builds the fuzz programs (tests/fuzz) under the address and undefined behaviour sanitizers and
# runs each for a bounded time on a copy of its seed corpus; nothing is written into the repo.
#
# With clang 16 (installed through apt when missing, scripts/clang.sh) the programs are
# libFuzzer fuzzers run for QX_FUZZ_TIME seconds each (default 20). Without clang they are
# built with g++ as programs that replay the corpus and QX_FUZZ_RUNS (default 5000) inputs
# mutated from it.
# A crash leaves its input in $BUILD_DIR/fuzz-artifacts/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
TIME=${QX_FUZZ_TIME:-20}
RUNS=${QX_FUZZ_RUNS:-5000}
# One program per tests/fuzz/<deliverable>.cpp (Replay.cpp is the replay driver, not a program).
PROGRAMS=()
for f in tests/fuzz/*.cpp; do
  p=$(basename "$f" .cpp)
  [ "$p" = Replay ] || PROGRAMS+=("$p")
done

# shellcheck source=scripts/clang.sh
source scripts/clang.sh
compilers=("${QX_CLANG_ARGS[@]}")
libfuzzer=$QX_CLANG
cmake -S . -B "$BUILD_DIR" -G Ninja "${compilers[@]}" -DQX_FUZZ=ON -DQX_TESTS=OFF -DQX_BENCH=OFF \
  -DQX_EXAMPLES=OFF -DQX_LIBRARY_PCH=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
  -DCMAKE_C_FLAGS_RELEASE=-O1
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${PROGRAMS[@]/#/fuzz_}"

artifacts="$BUILD_DIR/fuzz-artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The programs run side by side, JOBS at a time; each one's output is printed when it ends.
run_one() {  # $1: program name; output goes to $work/$1.log, status to $work/$1.status
  local p=$1 exe="$BUILD_DIR/bin/fuzz_$1" corpus="$work/$1" status=0
  cp -r "tests/fuzz/corpus/$p" "$corpus"
  if ((libfuzzer)); then
    # Inputs are capped at 4 KiB (the programs skip longer ones); one input may take 10 s and
    # allocate 256 MiB at once at most.
    "$exe" -max_total_time="$TIME" -max_len=4096 -timeout=10 -malloc_limit_mb=256 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$p-" "$corpus" \
      >"$work/$p.log" 2>&1 || status=1
  else
    "$exe" -runs="$RUNS" "$corpus" >"$work/$p.log" 2>&1 || status=1
  fi
  echo "$status" >"$work/$p.status"
}
running=0
for p in "${PROGRAMS[@]}"; do
  run_one "$p" &
  running=$((running + 1))
  if ((running >= JOBS)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
failed=()
for p in "${PROGRAMS[@]}"; do
  echo "== fuzz_$p"
  tail -n 40 "$work/$p.log"
  [ "$(cat "$work/$p.status" 2>/dev/null)" = 0 ] || failed+=("fuzz_$p")
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]} (inputs in $artifacts)"
  exit 1
fi
echo "fuzz programs passed"
