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
step "fetch: Debian's sources" bash -c 'for pair in "libwebp webp" "libjpeg-turbo libturbojpeg0-dev" \
  "libexif libexif-dev" "lcms2 liblcms2-dev" \
  "libde265 libde265-dev" "libheif libheif-dev"; do scripts/fetch-source.sh $pair; done' >/dev/null
for arch in i686 x86_64; do
  step "build: Windows $arch" scripts/build-windows.sh "$arch"
done
file build-win-i686/webpmirror.exe | grep -q 'PE32 executable (console) Intel 80386'

step "wine: prefix" bash -c 'source scripts/wine-env.sh'
source scripts/wine-env.sh
# The 32-bit suite runs beside the 64-bit one, each on a server of its own:
# the 32-bit one in a copy of the prefix, made while no server has it open.
/usr/lib/wine/wineserver64 -k 2>/dev/null || true
/usr/lib/wine/wineserver64 -w
copy_prefix "$WINEPREFIX" build-win-i686/wineprefix
# Its own process group (job control), so that a failure here ends it too.
set -m
step "suites: Windows i686 under Wine (beside x86_64)" scripts/test-windows-i686.sh \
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

export GTEST_OUTPUT=xml:gtest/  # read by scripts/show-skips.sh
step "suites: Windows x86_64 under Wine" "${no_aslr[@]}" ctest --test-dir build-win-x86_64 --output-on-failure
# Once the 32-bit suite is done: they look for Wine's desktop of any prefix.
wait_step "$i686" build-win-i686/suites.log
step "wine: console at a terminal" scripts/test-wine-console.sh
step "wine: window on a display" scripts/test-wine-window.sh
scripts/show-skips.sh build-win-x86_64 build-win-i686
