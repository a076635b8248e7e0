#!/usr/bin/env bash
# Builds the native program and its tests into build/, with the compile
# commands that clang-tidy reads.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build -j "$(nproc)"
