#!/usr/bin/env bash
# The native suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then clang-tidy and cppcheck over the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "configure: sanitizers" cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
step "build: sanitizers" cmake --build build-asan -j "$(nproc)"
step "suites: sanitizers" env ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 GTEST_OUTPUT=xml:gtest/ \
  ctest --test-dir build-asan --output-on-failure
scripts/show-skips.sh build-asan

# The Windows files (and Windows-only tests) need the cross build's headers;
# cppcheck reads them all.
mapfile -t native < <(find src tests -name '*.cpp' ! -name '*_win32.cpp' ! -name '*_win32_test.cpp' | sort)
# A file at a time on every processor: alone it is the slowest step here.
step "clang-tidy" xargs -d "\n" -P "$(nproc)" -n 1 clang-tidy -p build-asan --quiet <<<"$(printf '%s\n' "${native[@]}")"
step "cppcheck" cppcheck --quiet --std=c++17 --library=googletest --library=posix --inline-suppr \
  --enable=warning,performance,portability --error-exitcode=1 \
  --suppress=missingIncludeSystem -I src src tests
