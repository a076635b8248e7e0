#!/usr/bin/env bash
# Names every test that a ctest log says was skipped, with its reason: ctest
# shows no test's own output when the test passes.
set -euo pipefail
grep -h -B1 -E '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)|^not set up here: ' "$@" | grep -v '^--$' || true
