#!/usr/bin/env bash
# Installs, as root, what building and testing need on Debian 12.
set -euo pipefail
"$(dirname "$0")"/install-packages.sh g++ cmake make libgtest-dev libgmock-dev webp file \
  clang-tidy cppcheck
