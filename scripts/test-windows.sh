#!/usr/bin/env bash
# Cross-builds for Windows, each build with its own cwebp.exe, and runs the
# tests under Wine: the whole suite on the 64-bit build, and on the 32-bit
# build too where the kernel runs 32-bit programs; where they go through
# qemu-user instead (see README; WEBPMIRROR_QEMU_I386=1 chooses it), the
# unit tests and a representative set.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "install: cross compilers and Wine" scripts/install-windows-deps.sh
step "fetch: libwebp source" scripts/fetch-libwebp.sh >/dev/null
for arch in i686 x86_64; do
  step "build: Windows $arch" scripts/build-windows.sh "$arch"
done
file build-win-i686/webpmirror.exe | grep -q 'PE32 executable (console) Intel 80386'

step "wine: prefix" bash -c 'source scripts/wine-env.sh'
source scripts/wine-env.sh
# A server that stays up between the tests' many Wine processes.
/usr/lib/wine/wineserver64 -k 2>/dev/null || true
/usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1
# Start Wine's own services now: started by a test, they would hold its
# output open and ctest would wait for them.
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
trap '/usr/lib/wine/wineserver64 -k || true' EXIT

export GTEST_OUTPUT=xml:gtest/  # read by scripts/show-skips.sh
step "suites: Windows x86_64 under Wine" "${no_aslr[@]}" ctest --test-dir build-win-x86_64 --output-on-failure
step "wine: console at a terminal" scripts/test-wine-console.sh
step "wine: window on a display" scripts/test-wine-window.sh
# The install script registers qemu-user for 32-bit programs where the
# kernel cannot run them, or where WEBPMIRROR_QEMU_I386=1 asks for it.
if ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null; then
  step "suites: Windows i686 under Wine" "${no_aslr[@]}" ctest --test-dir build-win-i686 --output-on-failure
else
  step "suites: Windows i686 unit tests (qemu)" ctest --test-dir build-win-i686 --output-on-failure -R unit_tests
  # A representative set on the 32-bit build. It starts the 64-bit test
  # encoder, so each run pays the slow start once, for the program alone.
  i686_set=RunTest.TypicalRun:RunTest.ConvertsNamesInAnyScriptExactly
  i686_set+=:RunTest.ConvertsHostileNamesAsPlainNames
  i686_set+=:RunTest.RunsNoMoreEncodersAtOnceThanTheMachineHasProcessors
  i686_set+=:RunTest.ReportsEveryStartThatFails:RunTest.RefusesAWordThatNamesNoFolderInside
  i686_set+=:RunTest.NeverRunsTwoEncodersIntoOneOutputAtOnce
  i686_set+=:UpdateTest.KeepsWholeCopiesNotOlderThanTheirImagesAndConvertsTheRest
  encoder="Z:$(realpath build-win-x86_64/fake_cwebp.exe | tr / '\\')"  # Wine's Z: is /
  step "suites: Windows i686 representative set (qemu)" env -C build-win-i686 TEST_ENCODER="$encoder" \
    /usr/lib/wine/wine run_tests.exe --gtest_filter="$i686_set" </dev/null
fi
scripts/show-skips.sh build-win-x86_64 build-win-i686
