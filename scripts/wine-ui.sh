# Sourced by the tests that drive the 64-bit Windows build at a terminal or
# in a window, which define seen (see ui.sh): Wine's setup and a fresh
# folder to try the program in.
source "$(dirname "$0")/ui.sh"
source scripts/wine-env.sh
build="$PWD/build-win-x86_64"

windows_path() { echo "Z:${1//\//\\}"; }  # Wine's Z: is /

# Sets $try to a new folder of the build's with the program and the test
# encoder in place.
new_try() {  # name
  try="$build/$1"
  rm -rf "$try" && mkdir -p "$try/libwebp"
  cp "$build/webpmirror.exe" "$try/"
  cp "$build/fake_cwebp.exe" "$try/libwebp/cwebp.exe"
}
