#!/usr/bin/env bash
# Installs, as root, what building and testing need on Debian 12.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libgmock-dev webp file clang-tidy cppcheck)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
