#!/usr/bin/env bash
# Converts the sample folder with the real cwebp and shows the mirror tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
run=build/sample-run
rm -rf "$run" && mkdir -p "$run/libwebp"
cp -r sample/photos "$run/"
ln -s "$(command -v cwebp)" "$run/libwebp/cwebp"
cd "$run"
# The encoders share the program's output: the pipe closes when the last one ends.
echo photos | ../webpmirror 2>&1 | cat
echo
find photos_lin -type f -exec ls -l {} +
