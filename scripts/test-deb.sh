#!/usr/bin/env bash
# The Debian package judged by lintian, installed, run on the sample and
# removed. Called by scripts/test-packages.sh once the packages are made.
name=debian
source "$(dirname "$0")/package-try.sh"

# The Debian package: its files and dependency, what lintian says of it,
# then installed and run as the README says.
deb=$(ls dist/webpmirror_*_amd64.deb)
files=$(dpkg-deb -c "$deb")
for file in usr/bin/webpmirror usr/share/doc/webpmirror/README.md usr/share/doc/webpmirror/copyright \
  usr/share/doc/webpmirror/changelog.gz usr/share/man/man1/webpmirror.1.gz; do
  grep -q " \./$file\$" <<<"$files" || fail "no /$file"
done
dpkg-deb -f "$deb" Depends | grep -qE '(^|, )webp(,|$)' || fail "does not depend on webp"
for library in libturbojpeg0 libexif12 liblcms2-2 zlib1g libwebpmux3 libraw20 libgs-common libheif1 libtiff6; do
  dpkg-deb -f "$deb" Depends | grep -qE "(^|, )$library( |,|$)" || fail "does not depend on $library"
done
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
# Its one line of its own: what became of the images.
grep -a '^webpmirror: ' "$try/debian.err" >"$try/debian.lines" || true
{ [ "$(wc -l <"$try/debian.lines")" -eq 1 ] &&
  grep -q '^webpmirror: 6 images: 6 converted, 0 kept, 0 without a copy; ' "$try/debian.lines"; } ||
  fail "webpmirror --wait said other than what became of the images: $(cat "$try/debian.lines")"
expect_outputs "$try/debian/photos_lin/photos" 6
# The lighthouse, stored lying on its side, stands in its copy.
dwebp -quiet "$try/debian/photos_lin/photos/lighthouse.webp" -ppm -o "$try/upright.ppm"
[ "$(sed -n 2p "$try/upright.ppm")" = "48 64" ] || fail "the sample's lighthouse is not upright"
# So does the pier, a HEIF photo stored turned.
dwebp -quiet "$try/debian/photos_lin/photos/pier.webp" -ppm -o "$try/upright.ppm"
[ "$(sed -n 2p "$try/upright.ppm")" = "48 32" ] || fail "the sample's pier is not upright"
rm -rf "$try/debian/photos_lin"
# The encoders share the program's output: the pipe closes when the last one ends.
(cd "$try/debian" && echo photos | timeout 300 /usr/bin/webpmirror 2>"$try/debian.err" |
  timeout 300 cat >/dev/null) || fail "the run or its encoders did not end within 5 minutes"
no_program_lines "$try/debian.err"
expect_outputs "$try/debian/photos_lin/photos" 6
DEBIAN_FRONTEND=noninteractive apt-get remove -y webpmirror
[ ! -e /usr/bin/webpmirror ] || fail "/usr/bin/webpmirror is still there after the removal"
echo "test-packages: both packages work"
