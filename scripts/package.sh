#!/usr/bin/env bash
# Makes the release packages in dist/, as root on Debian 12: the zip for
# 32-bit Windows, with cwebp.exe cross-built from Debian's libwebp source,
# and the Debian package. Each is made from the build that the tests run
# (build/ and build-win-i686/), brought up to date first: what is shipped is
# what was tested, stripped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-packages.sh g++-mingw-w64-i686-posix dpkg-dev
scripts/build.sh
scripts/build-windows.sh i686
rm -rf dist
for build in build build-win-i686; do
  cpack --config "$build/CPackConfig.cmake" -B "$PWD/dist"
done
rm -rf dist/_CPack_Packages
ls -l dist
