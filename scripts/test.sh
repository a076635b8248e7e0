#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: natively, with
# sanitizers and static analysis, for Windows under Wine, and the packages.
# Ends, passed or failed, with a table of each step's seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
STEP_TIMES=$(mktemp)
export STEP_TIMES
times_table() {
  local status=$?
  echo
  echo "Steps, in seconds:"
  awk -F '\t' '{ printf "  %-44s %6d  %s\n", $1, $2, $3 }' "$STEP_TIMES"
  printf '  %-44s %6d  %s\n' "total" "$SECONDS" "$([ "$status" -eq 0 ] && echo passed || echo FAILED)"
  rm -f "$STEP_TIMES"
}
trap times_table EXIT

# What the step table's seconds were measured on.
if runs_32_bit_through_qemu; then
  way="through qemu-user"
else
  way="by the kernel"
fi
echo "machine: $(nproc) processors, $(df -h --output=avail . | tail -n 1 | tr -d ' ') free here, 32-bit programs run $way"
step "install: build and test tools" scripts/install-deps.sh
step "build: native" scripts/build.sh
step "suites: native" env GTEST_OUTPUT=xml:gtest/ ctest --test-dir build --output-on-failure
step "terminal: --quiet's status line" scripts/test-terminal.sh
scripts/show-skips.sh build
scripts/check.sh
scripts/test-windows.sh
scripts/test-packages.sh
