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
  local status=$1
  echo
  echo "Steps, in seconds:"
  awk -F '\t' '{ printf "  %-48s %6d  %s\n", $1, $2, $3 }' "$STEP_TIMES"
  printf '  %-48s %6d  %s\n' "total" "$SECONDS" "$([ "$status" -eq 0 ] && echo passed || echo FAILED)"
  rm -f "$STEP_TIMES"
}
tidy=
end() {
  local status=$?
  # clang-tidy, where a failure ended the run before it was waited for.
  [ -z "$tidy" ] || kill -- -"$tidy" 2>/dev/null || true
  times_table "$status"
}
trap end EXIT

# Everything installed first, Wine too: how 32-bit programs run is known
# only once scripts/install-windows-deps.sh has asked the kernel and set up
# qemu-user where it cannot. What they printed is shown where they failed.
installs=$(mktemp)
for install in install-deps.sh install-windows-deps.sh; do
  step "install: ${install%.sh}" "scripts/$install" >>"$installs" 2>&1 || {
    cat "$installs"
    exit 1
  }
done
rm -f "$installs"
# What the step table's seconds were measured on.
if runs_32_bit_through_qemu; then
  way="through qemu-user"
else
  way="by the kernel"
fi
echo "machine: $(nproc) processors, $(df -h --output=avail . | tail -n 1 | tr -d ' ') free here, 32-bit programs run $way"
step "build: native" scripts/build.sh
# Real raws, for the suites: the test data in Debian's source of exiv2.
step "fetch: real raws (exiv2's test data)" scripts/fetch-source.sh exiv2 exiv2 >/dev/null
REAL_RAWS="$(scripts/fetch-source.sh exiv2 exiv2)/test/data"
export REAL_RAWS
# And real XMP, IPTC and sidecars: the test images in Debian's source of ExifTool.
step "fetch: ExifTool's test images" scripts/fetch-source.sh libimage-exiftool-perl \
  libimage-exiftool-perl >/dev/null
EXIFTOOL_IMAGES="$(scripts/fetch-source.sh libimage-exiftool-perl libimage-exiftool-perl)/t/images"
export EXIFTOOL_IMAGES
# The slowest check, on the processor time that the suites leave idle
# while they wait on encoders, the Windows suite's too: a process of the
# idle class runs only where nothing else wants the processor. Beside the
# Windows suite it makes that suite's process starts slower (on 2
# processors 283 s became 387), but waited for before it, it held the run
# alone for some 200 s. Its own process group (job control), so that a
# failure elsewhere ends it too.
set -m
step "clang-tidy (in the suites' idle time)" chrt --idle 0 scripts/tidy.sh \
  >build/clang-tidy.log 2>&1 </dev/null &
tidy=$!
set +m
step "suites: native" env GTEST_OUTPUT=xml:gtest/ ctest --test-dir build --output-on-failure
step "terminal: --quiet's status line" scripts/test-terminal.sh
scripts/show-skips.sh build
scripts/check.sh
step "fuzz: the photo readers, 30 s" scripts/fuzz.sh 30
scripts/test-windows.sh
wait_step "$tidy" build/clang-tidy.log
tidy=
scripts/test-packages.sh
