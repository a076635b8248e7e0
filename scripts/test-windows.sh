#!/usr/bin/env bash
# Cross-builds for Windows, each build with its own cwebp.exe, and runs the
# tests under Wine. Where the kernel runs 32-bit programs: the 32-bit build,
# the one shipped, runs the whole suite and is run at a console and in a
# window; a 64-bit build would check the same sources again. Where they go
# through qemu-user instead (see README; WEBPMIRROR_QEMU_I386=1 chooses
# it), seconds of a processor a start: the 64-bit build runs the whole
# suite and the console and window, and the 32-bit one the unit tests and
# a representative set beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
step "install: cross compilers and Wine" scripts/install-windows-deps.sh
step "fetch: Debian's sources" bash -c 'for pair in "libwebp webp" "libjpeg-turbo libturbojpeg0-dev" \
  "libexif libexif-dev" "lcms2 liblcms2-dev" \
  "libde265 libde265-dev" "libheif libheif-dev" "libraw libraw-dev" "tiff libtiff-dev" \
  "expat libexpat1-dev" "exiv2 libexiv2-dev"; do scripts/fetch-source.sh $pair; done' >/dev/null
archs=(i686)
if runs_32_bit_through_qemu; then archs+=(x86_64); fi
for arch in "${archs[@]}"; do
  step "build: Windows $arch" scripts/build-windows.sh "$arch"
done
file build-win-i686/webpmirror.exe | grep -q 'PE32 executable (console) Intel 80386'

step "wine: prefix" bash -c 'source scripts/wine-env.sh'
source scripts/wine-env.sh
export GTEST_OUTPUT=xml:gtest/  # read by scripts/show-skips.sh
# The server that made the prefix gone: the suites start their own.
/usr/lib/wine/wineserver64 -k 2>/dev/null || true
/usr/lib/wine/wineserver64 -w
if ! runs_32_bit_through_qemu; then
  start_wine
  trap '/usr/lib/wine/wineserver64 -k 2>/dev/null || true' EXIT
  step "wine: a 32-bit program starts" scripts/wine32-starts.sh
  step "suites: Windows i686 under Wine" "${no_aslr[@]}" ctest --test-dir build-win-i686 --output-on-failure
else
  # The 32-bit set runs beside the 64-bit suite, each on a server of its
  # own: the set in copies of the prefix, made while no server has it open.
  copy_prefix "$WINEPREFIX" build-win-i686/wineprefix
  # Its own process group (job control), so that a failure here ends it too.
  set -m
  step "suites: Windows i686 under Wine, a set (beside x86_64)" scripts/test-windows-i686.sh \
    >build-win-i686/suites.log 2>&1 </dev/null &
  i686=$!
  set +m

  start_wine
  end_all() {
    /usr/lib/wine/wineserver64 -k || true
    kill -- -"$i686" 2>/dev/null || true
    local prefix
    for prefix in "$PWD"/build-win-i686/wineprefix*; do
      WINEPREFIX="$prefix" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    done
  }
  trap end_all EXIT
  step "suites: Windows x86_64 under Wine" "${no_aslr[@]}" ctest --test-dir build-win-x86_64 --output-on-failure
  # The 32-bit set's verdict, before the tests at a console and in a window.
  wait_step "$i686" build-win-i686/suites.log
fi
step "wine: console at a terminal" scripts/test-wine-console.sh
step "wine: window on a display" scripts/test-wine-window.sh
scripts/show-skips.sh "${archs[@]/#/build-win-}"
