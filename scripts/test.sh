#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, natively and for
# Windows under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure
scripts/test-windows.sh
