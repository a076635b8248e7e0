# Sourced by the packages' tests, after `name=`: their folder $try, with
# $try/$name made anew to use a package in, and the checks they share.
set -euo pipefail
cd "$(dirname "$0")/.."
try="$PWD/build-package-try"
rm -rf "${try:?}/$name" && mkdir -p "$try/$name"
fail() { echo "test-packages: $*" >&2; exit 1; }

# Every output decodes, and there are as many as expected.
expect_outputs() {  # mirror-folder count
  local count=0
  while IFS= read -r -d '' webp; do
    dwebp -quiet "$webp" -ppm -o "$try/decoded.ppm" || fail "'$webp' does not decode"
    count=$((count + 1))
  done < <(find "$1" -name '*.webp' -print0)
  [ "$count" -eq "$2" ] || fail "$count outputs in '$1', expected $2"
}
no_program_lines() {  # stderr-file
  if grep -a '^webpmirror: ' "$1"; then fail "webpmirror reported problems"; fi
}
