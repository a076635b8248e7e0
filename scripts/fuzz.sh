#!/usr/bin/env bash
# Fuzzes the photo readers for a bounded time, all at once: the HEIF
# decoder, the reader of a photo's first bytes (a JPEG's segments, their
# EXIF, XMP and IPTC, and the same bytes as a sidecar), and the raw reader (seeded with the tests' DNGs, and with
# exiv2's raws where REAL_RAWS names them, as scripts/test.sh does). Built by clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (scripts/check.sh makes it),
# seeded with the tests' and the sample's photos. A crash fails it, and the
# input that made it is left in build-asan/ (crash-*), to become a fixture
# of the suite. The same seed every time: a run finds what the last found,
# as far as its time takes it. Usage: fuzz.sh [SECONDS], 30 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ -d build-asan ] || { echo "fuzz.sh: no build-asan: run scripts/check.sh first" >&2; exit 1; }
cmake --build build-asan -j "$(nproc)" --target heif_fuzzer photo_facts_fuzzer raw_fuzzer \
  raw_seeds >/dev/null
# Each its own corpus, which grows from the seeds and is kept for the next run.
seed() {  # corpus files...
  mkdir -p "$1"
  cp "${@:2}" "$1/"
}
seed build-asan/heif-corpus tests/images/*.heic sample/photos/*.heic
seed build-asan/facts-corpus tests/images/*.jpg tests/images/*.png sample/photos/*.jpg \
  sample/photos/*.png tests/images/quadrants.heic
mkdir -p build-asan/raw-corpus
build-asan/raw_seeds build-asan/raw-corpus
if [ -n "${REAL_RAWS:-}" ]; then
  # Photoshop's XMP and IPTC.
  cp "$REAL_RAWS/Reagan.jpg" build-asan/facts-corpus/
  find "$REAL_RAWS" -maxdepth 1 -type f -iregex '.*\.\(dng\|cr2\|cr3\|crw\|nef\|raf\|orf\|rw2\)' \
    -exec cp {} build-asan/raw-corpus/ \;
fi
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/fuzz/lsan.supp"
options=(-seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3000 -print_final_stats=1)
(cd build-asan && ./heif_fuzzer "${options[@]}" heif-corpus >heif.log 2>&1) &
heif=$!
(cd build-asan && ./photo_facts_fuzzer "${options[@]}" facts-corpus >facts.log 2>&1) &
facts=$!
(cd build-asan && ./raw_fuzzer "${options[@]}" raw-corpus >raw.log 2>&1) &
raw=$!
status=0
wait "$heif" || { status=1; tail -n 60 build-asan/heif.log; }
wait "$facts" || { status=1; tail -n 60 build-asan/facts.log; }
wait "$raw" || { status=1; tail -n 60 build-asan/raw.log; }
grep -H '^stat::number_of_executed_units' build-asan/heif.log build-asan/facts.log \
  build-asan/raw.log || true
exit "$status"
