#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively, with
# sanitizers and static analysis, for Windows under Wine, and the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
GTEST_OUTPUT=xml:gtest/ ctest --test-dir build --output-on-failure
scripts/show-skips.sh build
scripts/check.sh
scripts/test-windows.sh
scripts/test-packages.sh
