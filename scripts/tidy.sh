#!/usr/bin/env bash
# clang-tidy over the native sources, a file at a time on every processor,
# with the compile commands of build/ (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# The Windows files (and Windows-only tests) need the cross build's headers;
# cppcheck (scripts/check.sh) reads them all.
mapfile -t native < <(find src tests -name '*.cpp' ! -name '*_win32.cpp' ! -name '*_win32_test.cpp' | sort)
xargs -d "\n" -P "$(nproc)" -n 1 clang-tidy -p build --quiet <<<"$(printf '%s\n' "${native[@]}")"
