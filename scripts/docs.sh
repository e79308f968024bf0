#!/usr/bin/env bash
# Builds the reference generated from the library headers (Doxygen, target `docs`) into
# build-docs/docs/html, installing Doxygen first when it is missing. Any Doxygen warning
# fails the build.
#   bash scripts/docs.sh            build into build-docs/
#   BUILD_DIR=dir bash scripts/docs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for p in doxygen cmake ninja-build python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
build=${BUILD_DIR:-build-docs}
cmake -S . -B "$build" -G Ninja -DQX_DOCS=ON -DQX_TESTS=OFF -DQX_BENCH=OFF -DQX_EXAMPLES=OFF
cmake --build "$build" --target docs
echo "reference: $build/docs/html/index.html"
