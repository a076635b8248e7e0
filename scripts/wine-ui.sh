# Sourced by the tests that drive the Windows program at a terminal or in
# a window, which define seen (see ui.sh): Wine's setup and a fresh folder
# to try the program in. The 32-bit build, the one shipped, where the
# kernel runs 32-bit programs; the 64-bit one where they go through
# qemu-user, seconds of a processor a start.
# steps.sh first: ui.sh's trap on errors replaces its.
source "$(dirname "$0")/steps.sh"
source "$(dirname "$0")/ui.sh"
source scripts/wine-env.sh
if runs_32_bit_through_qemu; then
  build="$PWD/build-win-x86_64" wine=/usr/lib/wine/wine64
else
  build="$PWD/build-win-i686" wine=/usr/lib/wine/wine
fi

windows_path() { echo "Z:${1//\//\\}"; }  # Wine's Z: is /

# Sets $try to a new folder of the build's with the program and the test
# encoder in place.
new_try() {  # name
  try="$build/$1"
  rm -rf "$try" && mkdir -p "$try/libwebp"
  cp "$build/webpmirror.exe" "$try/"
  cp "$build/fake_cwebp.exe" "$try/libwebp/cwebp.exe"
}
