#!/usr/bin/env bash
# Installs, as root, what building and testing need on Debian 12.
set -euo pipefail
"$(dirname "$0")"/install-packages.sh g++ cmake make pkg-config libgtest-dev libgmock-dev webp libwebp-dev file \
  libturbojpeg0-dev libexif-dev liblcms2-dev zlib1g-dev libheif-dev libde265-dev libraw-dev libtiff-dev libexiv2-dev exiv2 libimage-exiftool-perl libgs-common clang-tidy cppcheck \
  clang libclang-rt-14-dev
