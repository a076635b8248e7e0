#!/usr/bin/env bash
# Converts the sample folder with the real cwebp, as a user would see it:
# the run's own lines and its closing line, then the mirror tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
run=build/sample-run
rm -rf "$run" && mkdir -p "$run/libwebp"
cp -r sample/photos "$run/"
ln -s "$(command -v cwebp)" "$run/libwebp/cwebp"
cd "$run"
# --quiet holds the encoder's statistics, shown only for an image without a copy.
../webpmirror --quiet photos
echo
find photos_lin -type f -exec ls -l {} +
