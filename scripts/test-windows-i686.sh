#!/usr/bin/env bash
# The tests of the 32-bit Windows build under Wine, in a prefix and on a
# server of their own (a copy of the 64-bit build's prefix, made by
# scripts/test-windows.sh), so that they run beside the 64-bit suite without
# sharing anything with it: the whole suite where the kernel runs 32-bit
# programs, the unit tests and a representative set where qemu-user does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
export WINEPREFIX="$PWD/build-win-i686/wineprefix"
/usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
trap '/usr/lib/wine/wineserver64 -k || true' EXIT

export GTEST_OUTPUT=xml:gtest/  # read by scripts/show-skips.sh
if ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null; then
  "${no_aslr[@]}" ctest --test-dir build-win-i686 --output-on-failure
  exit
fi
ctest --test-dir build-win-i686 --output-on-failure -R unit_tests
# A representative set on the 32-bit build. It starts the 64-bit test
# encoder, so each run pays the slow start once, for the program alone.
i686_set=RunTest.TypicalRun:RunTest.ConvertsNamesInAnyScriptExactly
i686_set+=:RunTest.ConvertsHostileNamesAsPlainNames
i686_set+=:RunTest.RunsNoMoreEncodersAtOnceThanTheMachineHasProcessors
i686_set+=:RunTest.ReportsEveryStartThatFails:RunTest.RefusesAWordThatNamesNoFolderInside
i686_set+=:RunTest.NeverRunsTwoEncodersIntoOneOutputAtOnce
i686_set+=:UpdateTest.KeepsWholeCopiesNotOlderThanTheirImagesAndConvertsTheRest
encoder="Z:$(realpath build-win-x86_64/fake_cwebp.exe | tr / '\\')"  # Wine's Z: is /
cd build-win-i686
TEST_ENCODER="$encoder" /usr/lib/wine/wine run_tests.exe --gtest_filter="$i686_set" </dev/null
