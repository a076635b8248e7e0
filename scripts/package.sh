#!/usr/bin/env bash
# Makes the release packages in dist/, as root on Debian 12: the zip for
# 32-bit Windows, with cwebp.exe cross-built from Debian's libwebp source,
# and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh g++ cmake make file webp dpkg-dev g++-mingw-w64-i686-posix
libwebp=$(scripts/fetch-libwebp.sh)
rm -rf dist
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DWEBPMIRROR_TESTS=OFF
cmake -S . -B build-package-win -DCMAKE_BUILD_TYPE=Release -DWEBPMIRROR_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DMINGW_ARCH=i686 -DLIBWEBP_SOURCE_DIR="$libwebp"
for build in build-package build-package-win; do
  cmake --build "$build" -j "$(nproc)"
  cpack --config "$build/CPackConfig.cmake" -B "$PWD/dist"
done
rm -rf dist/_CPack_Packages
ls -l dist
