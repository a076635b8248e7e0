#!/usr/bin/env bash
# Names every test that was skipped, and every case a test could not set up,
# with the reason, from the XML reports that GTEST_OUTPUT=xml:gtest/ makes in
# each build folder given: ctest shows no test's own output when it passes.
set -euo pipefail
for folder in "$@"; do
  for report in "$folder"/gtest/*.xml; do
    [ -e "$report" ] || continue
    awk '
      /<testcase / {
        match($0, /classname="[^"]*"/); suite = substr($0, RSTART + 11, RLENGTH - 12)
        match($0, / name="[^"]*"/); name = substr($0, RSTART + 7, RLENGTH - 8)
      }
      /<property name="not_set_up_here" value="/ {
        match($0, /value="[^"]*"/)
        print "not set up here: " suite "." name ": " substr($0, RSTART + 7, RLENGTH - 8)
      }
      /<skipped message="/ {
        match($0, /message="[^"]*"/); why = substr($0, RSTART + 9, RLENGTH - 10)
        gsub(/&#x0A;/, ": ", why)
        print "skipped: " suite "." name ": " why
      }' "$report"
  done
done
