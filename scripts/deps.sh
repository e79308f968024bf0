#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgmp-dev libgtest-dev libgmock-dev libbenchmark-dev
      librapidcheck-dev libxxhash-dev libfmt-dev libabsl-dev uuid-dev libicu-dev clang-format
      liblcms2-dev libboost-url1.81-dev liburiparser-dev libutfcpp-dev libfast-float-dev
      libcctz-dev libhowardhinnant-date-dev librange-v3-dev
      python3)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
