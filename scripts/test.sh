#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively, with
# sanitizers and static analysis, and for Windows under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --output-log build/ctest.log
scripts/show-skips.sh build/ctest.log
scripts/check.sh
scripts/test-windows.sh
