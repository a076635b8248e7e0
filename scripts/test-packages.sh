#!/usr/bin/env bash
# Makes the packages and uses them as their users would: the Windows zip
# unpacked and run under 32-bit Wine with its own cwebp.exe, the Debian
# package judged by lintian, installed, run on the sample and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package.sh
scripts/install-windows-deps.sh
scripts/install-packages.sh lintian groff-base
try="$PWD/build-package-try"
rm -rf "$try" && mkdir -p "$try"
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

# The zip, as a Windows user gets it: 32-bit programs, the manifest, the
# licenses, a README with CRLF line ends.
zip=$(ls dist/webpmirror-*-windows-x86.zip)
unzip -q "$zip" -d "$try/windows"
app="$try/windows/$(basename "$zip" -windows-x86.zip)"
for exe in webpmirror.exe libwebp/cwebp.exe; do
  file "$app/$exe" | grep -q 'PE32 executable (console) Intel 80386' || fail "$exe is not PE32"
done
grep -aq '<activeCodePage [^>]*>UTF-8</activeCodePage>' "$app/webpmirror.exe" || fail "no manifest"
file "$app/README.txt" | grep -q 'with CRLF line terminators' || fail "README.txt has no CRLF"
for doc in LICENSE libwebp/COPYING libwebp/PATENTS; do [ -s "$app/$doc" ] || fail "no $doc"; done

# Images Wine's WIC reads (8-bit RGB and RGBA PNG, colour JPEG), with names
# in several scripts, at the top level and in a subfolder.
photos="$app/photos"
mkdir -p "$photos/été"
cp tests/images/rgb.png "$photos/東京.png"
cp sample/photos/harbour.jpg "$photos/Ελλάδα.jpg"
cp tests/images/rgba.png "$photos/été/😀 smile.png"
cp sample/photos/trip/hills.jpg "$photos/été/хлеб.jpg"
source scripts/wine-env.sh
/usr/lib/wine/wineserver64 -k 2>/dev/null || true  # a server of its own, which -w waits for
(cd "$app" && echo photos | "${no_aslr[@]}" /usr/lib/wine/wine webpmirror.exe >/dev/null \
  2>"$try/windows.err") || fail "webpmirror.exe failed: $(cat "$try/windows.err")"
# The server ends when the last encoder has; through qemu-user each takes
# a minute or two.
timeout 1800 /usr/lib/wine/wineserver64 -w || fail "the encoders did not end within 30 minutes"
no_program_lines "$try/windows.err"
expect_outputs "$app/photos_lin/photos" 4

# The Debian package: its files and dependency, what lintian says of it,
# then installed and run as the README says.
deb=$(ls dist/webpmirror_*_amd64.deb)
files=$(dpkg-deb -c "$deb")
for file in usr/bin/webpmirror usr/share/doc/webpmirror/README.md usr/share/doc/webpmirror/copyright \
  usr/share/doc/webpmirror/changelog.gz usr/share/man/man1/webpmirror.1.gz; do
  grep -q " \./$file\$" <<<"$files" || fail "no /$file"
done
dpkg-deb -f "$deb" Depends | grep -qE '(^|, )webp(,|$)' || fail "does not depend on webp"
lintian --fail-on error,warning "$deb" || fail "lintian has errors or warnings"
DEBIAN_FRONTEND=noninteractive apt-get install -y "./$deb"
# The manual page renders without a warning, and names every option that
# --help names.
warnings=$(zcat /usr/share/man/man1/webpmirror.1.gz | groff -man -ww -Tutf8 -z 2>&1)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
page=$(zcat /usr/share/man/man1/webpmirror.1.gz | sed 's/\\-/-/g')
for option in $(/usr/bin/webpmirror --help | grep -oE '(^| )--?[a-z]+' | sort -u); do
  grep -qe "$option" <<<"$page" || fail "the manual page does not name $option"
done
[ "$(/usr/bin/webpmirror --version)" = "webpmirror $(dpkg-deb -f "$deb" Version)" ] || fail "wrong --version"
# No libwebp folder: the encoder is Debian's cwebp, found on PATH.
mkdir -p "$try/debian"
cp -r sample/photos "$try/debian/"
# With --wait every copy is there when the command returns.
(cd "$try/debian" && timeout 300 /usr/bin/webpmirror --wait photos 2>"$try/debian.err" >/dev/null) ||
  fail "webpmirror --wait failed or did not end within 5 minutes: $(cat "$try/debian.err")"
no_program_lines "$try/debian.err"
expect_outputs "$try/debian/photos_lin/photos" 4
rm -rf "$try/debian/photos_lin"
# The encoders share the program's output: the pipe closes when the last one ends.
(cd "$try/debian" && echo photos | timeout 300 /usr/bin/webpmirror 2>"$try/debian.err" |
  timeout 300 cat >/dev/null) || fail "the run or its encoders did not end within 5 minutes"
no_program_lines "$try/debian.err"
expect_outputs "$try/debian/photos_lin/photos" 4
DEBIAN_FRONTEND=noninteractive apt-get remove -y webpmirror
[ ! -e /usr/bin/webpmirror ] || fail "/usr/bin/webpmirror is still there after the removal"
echo "test-packages: both packages work"
