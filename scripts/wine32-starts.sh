#!/usr/bin/env bash
# Whether 32-bit Wine starts a program of the 32-bit build here, in the
# prefix WINEPREFIX names. Where it cannot, one line says so with Wine's
# own reason, which the tests' WINEDEBUG=-all hides, before any test fails
# without a word.
set -euo pipefail
cd "$(dirname "$0")/.."
said=$(mktemp)
status=0
# Wine says why on either stream, among notes of its own.
(cd build-win-i686 && WINEDEBUG= /usr/lib/wine/wine unit_tests.exe --gtest_list_tests) \
  </dev/null >"$said" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  reason=$(grep -m 1 -E 'c0000[0-9a-fA-F]{3}' "$said" || grep -m 1 '^wine: ' "$said" ||
    grep -v -E '^[0-9a-f]{4}:' "$said" | grep . | tail -n 1 || true)
  echo "32-bit Wine cannot start a program here (status $status): ${reason:-it said nothing}" >&2
fi
rm -f "$said"
exit "$status"
