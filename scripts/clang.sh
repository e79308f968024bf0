#!/usr/bin/env bash
# Sourced by the scripts that build with clang 16 (the sanitizer and fuzz builds): installs
# clang-16, its sanitizer and fuzzer runtimes (libclang-rt-16-dev), its linker (lld-16) and
# clang-query-16 (clang-tools-16, for scripts/check_adl.py) through apt when they are missing,
# and sets QX_CLANG=1 when they can be used, QX_CLANG=0 otherwise (the caller then builds with
# g++). clang 16 is used: clang 14 cannot compile std::source_location from the Debian 12
# standard library. The clang builds link with lld,
# which links a sanitizer test binary in about a quarter of the time of the system linker.
qx_have_clang() {
  command -v clang++-16 >/dev/null && ls /usr/lib/llvm-16/lib/clang/16/lib/linux/ 2>/dev/null |
    grep -q '^libclang_rt.fuzzer-x86_64.a$' && [ -x /usr/lib/llvm-16/bin/ld.lld ]
}
if ! qx_have_clang || ! command -v clang-query-16 >/dev/null; then
  echo "installing clang-16, libclang-rt-16-dev, lld-16 and clang-tools-16"
  qx_sudo=""
  if [ "$(id -u)" != 0 ]; then qx_sudo=sudo; fi
  { $qx_sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $qx_sudo apt-get install -y -qq --no-install-recommends \
      clang-16 libclang-rt-16-dev lld-16 clang-tools-16; } || echo "clang could not be installed: building with g++"
fi
if qx_have_clang; then
  QX_CLANG=1
  QX_CLANG_ARGS=(-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
                 -DCMAKE_EXE_LINKER_FLAGS=--ld-path=/usr/lib/llvm-16/bin/ld.lld
                 -DCMAKE_SHARED_LINKER_FLAGS=--ld-path=/usr/lib/llvm-16/bin/ld.lld)
  if [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
  fi
else
  QX_CLANG=0
  QX_CLANG_ARGS=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
fi
