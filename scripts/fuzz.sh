#!/usr/bin/env bash
# Fuzzes the photo readers for a bounded time, both at once: the HEIF
# decoder, and the reader of a photo's first bytes (a JPEG's segments and
# their EXIF). Built by clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ (scripts/check.sh makes it),
# seeded with the tests' and the sample's photos. A crash fails it, and the
# input that made it is left in build-asan/ (crash-*), to become a fixture
# of the suite. The same seed every time: a run finds what the last found,
# as far as its time takes it. Usage: fuzz.sh [SECONDS], 30 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ -d build-asan ] || { echo "fuzz.sh: no build-asan: run scripts/check.sh first" >&2; exit 1; }
cmake --build build-asan -j "$(nproc)" --target heif_fuzzer photo_facts_fuzzer >/dev/null
# Each its own corpus, which grows from the seeds and is kept for the next run.
seed() {  # corpus files...
  mkdir -p "$1"
  cp "${@:2}" "$1/"
}
seed build-asan/heif-corpus tests/images/*.heic sample/photos/*.heic
seed build-asan/facts-corpus tests/images/*.jpg tests/images/*.png sample/photos/*.jpg \
  sample/photos/*.png tests/images/quadrants.heic
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
options=(-seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3000 -print_final_stats=1)
(cd build-asan && ./heif_fuzzer "${options[@]}" heif-corpus >heif.log 2>&1) &
heif=$!
(cd build-asan && ./photo_facts_fuzzer "${options[@]}" facts-corpus >facts.log 2>&1) &
facts=$!
status=0
wait "$heif" || { status=1; tail -n 60 build-asan/heif.log; }
wait "$facts" || { status=1; tail -n 60 build-asan/facts.log; }
grep -H '^stat::number_of_executed_units' build-asan/heif.log build-asan/facts.log || true
exit "$status"
