#!/usr/bin/env bash
# Cross-builds the Windows program, its tests and its own cwebp.exe (from
# Debian's libwebp source) into build-win-ARCH, for ARCH i686 (the default)
# or x86_64. A build made before is brought up to date, not made again.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-i686}
libwebp=$(scripts/fetch-libwebp.sh)
cmake -S . -B "build-win-$arch" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DMINGW_ARCH="$arch" \
  -DLIBWEBP_SOURCE_DIR="$libwebp"
cmake --build "build-win-$arch" -j "$(nproc)"
