#!/usr/bin/env bash
# Cross-builds the Windows program, its tests and its own cwebp.exe into
# build-win-ARCH, for ARCH i686 (the default) or x86_64, from Debian's
# sources of libwebp and of the libraries that read photos. A build made
# before is brought up to date, not made again.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-i686}
cmake -S . -B "build-win-$arch" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw.cmake -DMINGW_ARCH="$arch" \
  -DLIBWEBP_SOURCE_DIR="$(scripts/fetch-source.sh libwebp webp)" \
  -DLIBJPEG_TURBO_SOURCE_DIR="$(scripts/fetch-source.sh libjpeg-turbo libturbojpeg0-dev)" \
  -DLIBEXIF_SOURCE_DIR="$(scripts/fetch-source.sh libexif libexif-dev)" \
  -DLCMS2_SOURCE_DIR="$(scripts/fetch-source.sh lcms2 liblcms2-dev)" \
  -DLIBDE265_SOURCE_DIR="$(scripts/fetch-source.sh libde265 libde265-dev)" \
  -DLIBHEIF_SOURCE_DIR="$(scripts/fetch-source.sh libheif libheif-dev)" \
  -DLIBRAW_SOURCE_DIR="$(scripts/fetch-source.sh libraw libraw-dev)" \
  -DLIBTIFF_SOURCE_DIR="$(scripts/fetch-source.sh tiff libtiff-dev)" \
  -DEXPAT_SOURCE_DIR="$(scripts/fetch-source.sh expat libexpat1-dev)" \
  -DEXIV2_SOURCE_DIR="$(scripts/fetch-source.sh exiv2 libexiv2-dev)"
cmake --build "build-win-$arch" -j "$(nproc)"
