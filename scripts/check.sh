#!/usr/bin/env bash
# The native suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# built by clang with the photo readers' fuzzers, which scripts/fuzz.sh runs:
# one sanitizer build for both. Then cppcheck over the sources (clang-tidy:
# scripts/tidy.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "configure: sanitizers" cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DWEBPMIRROR_FUZZERS=ON \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
step "build: sanitizers" cmake --build build-asan -j "$(nproc)"
step "suites: sanitizers" env ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 GTEST_OUTPUT=xml:gtest/ \
  ctest --test-dir build-asan --output-on-failure
scripts/show-skips.sh build-asan

# Every folder's headers, as the build gives each folder those below it.
includes=()
for folder in src/*/ tests/*/; do includes+=(-I "$folder"); done
step "cppcheck" cppcheck --quiet --std=c++17 --library=googletest --library=posix --inline-suppr \
  --enable=warning,performance,portability --error-exitcode=1 \
  --suppress=missingIncludeSystem "${includes[@]}" src tests
