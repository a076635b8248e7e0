#!/usr/bin/env bash
# Where 32-bit programs go through qemu-user, the unit tests and a
# representative set of the 32-bit Windows build under Wine, in a prefix
# and on servers of their own (copies of the prefix that
# scripts/test-windows.sh made), so that they run beside the 64-bit suite
# without sharing anything with it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
source scripts/wine-env.sh
export WINEPREFIX="$PWD/build-win-i686/wineprefix"
# Ends the server of each prefix here, the copies' too.
end_servers() {
  local prefix
  for prefix in "$PWD"/build-win-i686/wineprefix*; do
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  done
}
trap end_servers EXIT

export GTEST_OUTPUT=xml:gtest/  # read by scripts/show-skips.sh
# A representative set on the 32-bit build, a start or a few each (the
# 64-bit build runs the tables that start it hundreds of times). It starts
# the 64-bit test encoder, so each run pays the slow start for the program
# alone.
i686_set=(RunTest.RefusesAWordThatNamesNoFolderInside RunTest.TypicalRun
  RunTest.ConvertsNamesInAnyScriptExactly RunTest.ConvertsHostileNamesAsPlainNames
  RunTest.RunsOneEncoderAtOnceForEachProcessorItMayUse RunTest.ReportsEveryStartThatFails
  RunTest.NeverRunsTwoEncodersIntoOneOutputAtOnce
  UpdateTest.KeepsWholeCopiesNotOlderThanTheirImagesAndConvertsTheRest
  DryRunTest.SaysWhatTheRunWouldConvertAndDeleteDoesNothingAndTheRunThenDoesIt
  RunTest.KeepsTheProfileOfAPngInOtherColoursAndOfNoOther)
# Not RunTest.GivesTheEncoderOfAPhotoThatNeedsItAPictureAndDeletesItAfterwards:
# under qemu-user, 32-bit Wine crashes ("uncaught target signal 11") or
# hangs in about one run in five of a program whose threads make pictures:
# there it runs out of address space for threads (below) and for what
# their end loads; a small program whose threads are still there when it
# exits crashed three times in three. Where the kernel runs 32-bit programs
# the whole suite runs, that test with it (scripts/test-windows.sh).
encoder="Z:$(realpath build-win-x86_64/fake_cwebp.exe | tr / '\\')"  # Wine's Z: is /
# Each start through qemu-user keeps one processor busy for some seconds:
# the tests run side by side, each in a copy of the prefix on a server of
# its own, copied before any server has the prefix open.
for i in "${!i686_set[@]}"; do
  copy_prefix "$WINEPREFIX" "build-win-i686/wineprefix-$i"
done
# The unit tests' server, which the first start shares.
start_wine
scripts/wine32-starts.sh
run_one() {  # index
  export WINEPREFIX="$PWD/build-win-i686/wineprefix-$1"
  start_wine
  local status=0
  local report="build-win-i686/gtest/run_tests-$1.xml"
  rm -f "$report"
  (cd build-win-i686 && TEST_ENCODER="$encoder" /usr/lib/wine/wine run_tests.exe \
    --gtest_filter="${i686_set[$1]}" --gtest_output="xml:gtest/run_tests-$1.xml" </dev/null) ||
    status=$?
  # Wine's server ends a process that is slow to finish its exit with
  # SIGKILL, and through qemu-user exiting can be that slow: then, and only
  # then, the report the test wrote before it exited gives the verdict.
  if [ "$status" -eq 137 ] &&
    grep -q '^<testsuites tests="1" failures="0" disabled="0" errors="0"' "$report" 2>/dev/null; then
    echo "run_tests.exe was killed as it exited, its one test passed: $report"
    status=0
  fi
  /usr/lib/wine/wineserver64 -k 2>/dev/null || true
  return "$status"
}
# Each test keeps a processor busy through qemu-user and holds some
# 100 MB: as many run at once as there are processors, the longest first.
at_once=$(nproc)
status_of=()
start_next() {  # index
  run_one "$1" >"build-win-i686/set-$1.log" 2>&1 &
  index_of[$!]=$1
}
declare -A index_of
next=0
while [ "$next" -lt "${#i686_set[@]}" ] && [ "$next" -lt "$at_once" ]; do
  start_next "$next"
  next=$((next + 1))
done
# Meanwhile, the unit tests in the prefix of the 32-bit suite.
failed=0
# Through qemu-user a 32-bit Wine program gets two or three threads at most
# ("Cannot allocate memory"), and one whose threads end can crash there: the
# tests of the picture threads are left out, and the one of developments
# that wait for their share of memory, whose second thread crashed it there
# ("Unhandled illegal instruction") in one run of six. So are the two that read a
# JPEG's header past its first 256 kB, and the one that reads a headerless
# raw of 450 kB whole: after the suite's other tests, what they read
# crashes 32-bit Wine there ("wine client error", "uncaught target signal
# 11") or hangs it, in every run of four; alone, and where the kernel runs
# 32-bit programs, and in the 64-bit build, they pass.
GTEST_FILTER=-PictureThreads.*:Raw.DevelopmentsAtOnce*:Photo.ReadsAJpegsHeader*:Photo.AJpegEnds*:Photo.ANameThatSaysRaw* \
  ctest --test-dir build-win-i686 --output-on-failure -R unit_tests || failed=1
while [ "${#index_of[@]}" -gt 0 ]; do
  status=0
  wait -n -p ended || status=$?
  status_of[${index_of[$ended]}]=$status
  unset "index_of[$ended]"
  if [ "$next" -lt "${#i686_set[@]}" ]; then
    start_next "$next"
    next=$((next + 1))
  fi
done
for i in "${!i686_set[@]}"; do
  [ "${status_of[$i]}" -eq 0 ] || failed=1
  cat "build-win-i686/set-$i.log"
done
exit "$failed"
