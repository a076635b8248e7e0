#!/usr/bin/env bash
# Makes the packages and uses them as their users would: the Windows zip
# unpacked and run under 32-bit Wine with its own cwebp.exe, the Debian
# package judged by lintian, installed, run on the sample and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "packages: make" scripts/package.sh
step "install: Wine, lintian, groff" bash -c 'scripts/install-windows-deps.sh && scripts/install-packages.sh lintian groff-base'
step "packages: the zip under 32-bit Wine" scripts/test-zip.sh
step "packages: the .deb" scripts/test-deb.sh
echo "test-packages: both packages work"
