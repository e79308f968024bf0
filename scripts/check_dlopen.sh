#!/usr/bin/env bash
# Checks that every library of a build can be opened at run time (dlopen), as a language
# binding or a plugin opens it: no library is flagged STATIC_TLS (readelf), and each one opens
# in a fresh process of its own, then all of them in one process, with GLIBC_TUNABLES unset, so
# that the C library keeps only its default surplus of static TLS for libraries opened late.
# A library flagged STATIC_TLS (one that reads a thread-local in the initial-exec model) needs a
# place in that surplus, about 1.5 KB for all such libraries together with glibc 2.36 (1,712
# bytes in a fresh process, 1,536 once the 18 libraries are open; docs/base.md, "Thread-local
# state"), and fails to open with "cannot allocate memory in static TLS block" once they do not
# fit.
#
#   bash scripts/check_dlopen.sh [LIBDIR]   # LIBDIR: the libraries' directory, default build/lib
#
# Prints one line per failure and fails when there is one; otherwise one line saying what it
# checked.
set -euo pipefail
cd "$(dirname "$0")/.."
libdir=${1:-build/lib}
mapfile -t libs < <(find "$(realpath "$libdir")" -maxdepth 1 -name 'lib*.so' | sort)
if [ "${#libs[@]}" -eq 0 ]; then
  echo "check_dlopen: no lib*.so in $libdir"
  exit 1
fi
unset GLIBC_TUNABLES

failures=0
for lib in "${libs[@]}"; do
  if readelf -d "$lib" | grep -q 'STATIC_TLS'; then
    echo "$lib: flagged STATIC_TLS (it reads a thread-local in the initial-exec model)"
    failures=$((failures + 1))
  fi
done

# Opens each library named, in order, in this process, and names the first that fails.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/open.c" <<'EOF'
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!dlopen(argv[i], RTLD_NOW | RTLD_LOCAL)) {
      printf("%s\n", dlerror());
      return 1;
    }
  return 0;
}
EOF
cc -o "$tmp/open" "$tmp/open.c" -ldl

for lib in "${libs[@]}"; do
  if ! out=$("$tmp/open" "$lib" 2>&1); then
    echo "$lib: dlopen in a fresh process failed: $out"
    failures=$((failures + 1))
  fi
done
if ! out=$("$tmp/open" "${libs[@]}" 2>&1); then
  echo "all ${#libs[@]} libraries in one process: dlopen failed: $out"
  failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
  echo "check_dlopen: $failures failures"
  exit 1
fi
echo "check_dlopen: ${#libs[@]} libraries, none flagged STATIC_TLS, each opened alone and" \
  "all together in one process"
