#!/usr/bin/env bash
# The zip, unpacked and run under 32-bit Wine with its own cwebp.exe.
# Called by scripts/test-packages.sh once the packages are made.
name=windows
source "$(dirname "$0")/package-try.sh"
source scripts/steps.sh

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
for doc in LICENSE libwebp/COPYING libwebp/PATENTS licenses/libjpeg-turbo/LICENSE.md \
  licenses/libjpeg-turbo/README.ijg licenses/libexif/COPYING licenses/lcms2/COPYING \
  licenses/zlib/COPYING licenses/libheif/COPYING licenses/libde265/COPYING licenses/libtiff/LICENSE.md \
  licenses/libraw/COPYRIGHT licenses/libraw/LICENSE.LGPL licenses/libraw/LICENSE.CDDL \
  licenses/expat/COPYING licenses/exiv2/COPYING; do
  [ -s "$app/$doc" ] || fail "no $doc"
done
# The LGPL's and the GPL's libraries with the sources they were built from.
for library in libheif libde265 libraw exiv2; do
  for part in orig.tar.gz debian.tar.xz dsc; do
    compgen -G "$app/licenses/$library/${library}_*$part" >/dev/null || fail "no $library's $part"
  done
done

# Images Wine's WIC reads (8-bit RGB and RGBA PNG, colour JPEG), with names
# in several scripts, at the top level and in a subfolder.
photos="$app/photos"
mkdir -p "$photos/été"
cp tests/images/rgb.png "$photos/東京.png"
cp sample/photos/harbour.jpg "$photos/Ελλάδα.jpg"
cp tests/images/rgba.png "$photos/été/😀 smile.png"
# darktable's sidecar of the PNG: its rating goes into the copy's XMP, its
# city does not.
cat >"$photos/東京.png.xmp" <<'XMP'
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/" xmp:Rating="4" photoshop:City="Tokyo"/></rdf:RDF></x:xmpmeta>
XMP
# A PNG in a profile of linear light; and, but under qemu-user, where
# 32-bit Wine crashes in one run in five of a program whose threads make
# pictures (scripts/test-windows-i686.sh), photos that need one: stored
# sideways with its tag, in a profile of linear light, and a HEIF photo
# stored turned.
cp tests/images/linear.png "$photos/été/хлеб.png"
# The JPEG is a camera's, that says when, with what and where it was taken,
# at a time of a hundred nanoseconds, Windows' unit.
python3 - "$photos/Ελλάδα.jpg" <<'PYTHON'
import runpy, struct, sys
make_tiff = runpy.run_path("tests/images/make-heif.py")["tiff"]
tiff = make_tiff([(0x010F, 2, "Canon"), (0x0110, 2, "Canon EOS R6")],
                 [(0x9003, 2, "2024:07:14 18:30:05")], [(0x0001, 2, "N"), (0x0012, 2, "WGS-84")])
jpeg = open(sys.argv[1], "rb").read()
app1 = b"Exif\0\0" + tiff
open(sys.argv[1], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])
PYTHON
touch -d "2024-07-14 18:30:05.1234567" "$photos/Ελλάδα.jpg"
pictures=yes
if runs_32_bit_through_qemu; then
  pictures=no
  echo "under qemu-user: the zip's copies of photos that need a picture are not tried"
else
  cp sample/photos/lighthouse.jpg "$photos/lighthouse.jpg"
  cp tests/images/linear.jpg "$photos/linear.jpg"
  cp sample/photos/pier.heic "$photos/pier.heic"
  # A raw without a preview, 64 x 48 of one grey, which LibRaw develops.
  python3 - "$photos/camera.dng" <<'PYTHON'
import runpy, sys
raw = runpy.run_path("bench/raw.py")
rgb = bytes([120, 120, 120]) * (64 * 48)
open(sys.argv[1], "wb").write(raw["dng"](64, 48, raw["mosaic_of"](rgb, 64, 48), b""))
PYTHON
fi
# --max-size: each copy at most 16 pixels a side: a PNG the encoder
# resizes (64 x 48 to 16 x 12) and, where pictures are tried, a JPEG
# decoded at a scale (48 x 32 to 16 x 11); these two alone, in a run beside
# the first, since through qemu-user each start is seconds of a processor.
mkdir "$app/sized"
cp "$photos/東京.png" "$app/sized"
[ "$pictures" = no ] || cp "$photos/Ελλάδα.jpg" "$app/sized"
source scripts/wine-env.sh
/usr/lib/wine/wineserver64 -k 2>/dev/null || true  # a server of its own, which -w waits for
(cd "$app" && exec "${no_aslr[@]}" /usr/lib/wine/wine webpmirror.exe --wait --quiet --max-size 16 \
  sized >/dev/null 2>"$try/sized.err") &
sized=$!
(cd "$app" && echo photos | "${no_aslr[@]}" /usr/lib/wine/wine webpmirror.exe >/dev/null \
  2>"$try/windows.err") || fail "webpmirror.exe failed: $(cat "$try/windows.err")"
wait "$sized" || fail "webpmirror.exe --max-size failed: $(cat "$try/sized.err")"
# The server ends when the last encoder has, which through qemu-user can
# take minutes.
timeout 1800 /usr/lib/wine/wineserver64 -w || fail "the encoders did not end within 30 minutes"
no_program_lines "$try/windows.err"
if [ "$pictures" = no ]; then
  expect_outputs "$app/photos_lin/photos" 4
else
  expect_outputs "$app/photos_lin/photos" 8
  # The lighthouse stands upright, 48 x 64, and so does the pier, 48 x 32,
  # read by the HEIF decoder built into webpmirror.exe; the raw is
  # developed by its LibRaw; the colour (128, 64, 200) of
  # linear light is sRGB's (188, 137, 229), within the encoder's losses.
  dwebp -quiet "$app/photos_lin/photos/lighthouse.webp" -ppm -o "$try/upright.ppm"
  [ "$(sed -n 2p "$try/upright.ppm")" = "48 64" ] || fail "the lighthouse is not upright"
  dwebp -quiet "$app/photos_lin/photos/pier.webp" -ppm -o "$try/upright.ppm"
  [ "$(sed -n 2p "$try/upright.ppm")" = "48 32" ] || fail "the pier is not upright"
  dwebp -quiet "$app/photos_lin/photos/camera.webp" -ppm -o "$try/raw.ppm"
  [ "$(sed -n 2p "$try/raw.ppm")" = "64 48" ] || fail "the raw's copy is not 64 x 48"
  dwebp -quiet "$app/photos_lin/photos/linear.webp" -ppm -o "$try/colours.ppm"
  header=$(head -n 3 "$try/colours.ppm" | wc -c)
  read -r r g b < <(od -An -tu1 -j $((header + (16 * 32 + 16) * 3)) -N 3 "$try/colours.ppm")
  for pair in "$r 188" "$g 137" "$b 229"; do
    set -- $pair
    [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le 12 ] || fail "linear.jpg's copy is ($r, $g, $b), not (188, 137, 229)"
  done
fi
# A PNG's profile goes along, as WebP's ICCP chunk.
grep -aq ICCP "$app/photos_lin/photos/été/хлеб.webp" || fail "хлеб.png's copy has no profile"
# The camera's copy: its date and camera, not where; its photo's time.
camera="$app/photos_lin/photos/Ελλάδα.webp"
webpmux -get exif "$camera" -o "$try/camera.exif" >/dev/null 2>&1 || fail "the JPEG's copy has no EXIF"
for kept in "Canon EOS R6" "2024:07:14 18:30:05"; do
  grep -aqF "$kept" "$try/camera.exif" || fail "the JPEG's copy lost '$kept'"
done
grep -aqF WGS-84 "$try/camera.exif" && fail "the JPEG's copy says where it was taken"
[ "$(stat -c %y "$camera")" = "$(stat -c %y "$photos/Ελλάδα.jpg")" ] || fail "the JPEG's copy has not its time"
[ -z "$(find "$app/photos_lin" -name '*.part')" ] || fail "part files left"
webpmux -get xmp "$app/photos_lin/photos/東京.webp" -o "$try/sidecar.xmp" >/dev/null 2>&1 ||
  fail "the PNG's copy has no XMP"
grep -aq 'Rating>4<\|Rating="4"' "$try/sidecar.xmp" || fail "the PNG's copy lost its sidecar's rating"
grep -aq Tokyo "$try/sidecar.xmp" && fail "the PNG's copy says where it was taken"

size_of() { dwebp -quiet "$1" -ppm -o "$try/sized.ppm" && sed -n 2p "$try/sized.ppm"; }
[ "$(size_of "$app/sized_lin/sized/東京.webp")" = "16 12" ] || fail "the PNG's copy is not 16 x 12"
if [ "$pictures" = yes ]; then
  [ "$(size_of "$app/sized_lin/sized/Ελλάδα.webp")" = "16 11" ] || fail "the JPEG's copy is not 16 x 11"
fi
grep -q '^max size 16$' "$app/sized_lin/sized.webpmirror" || fail "the record has no max size"

# --watch: a photo copied in while the zip's program watches gets its copy
# (Wine passes ReadDirectoryChangesW through to inotify), and Ctrl+C, as
# Wine gives it from SIGINT, ends the watch with its closing line.
mkdir -p "$app/watched"
cp tests/images/rgb.png "$app/watched/first.png"
# Until it holds, or five minutes, which qemu-user may need.
wait_for() {  # path
  for _ in $(seq 1 1200); do
    [ -e "$1" ] && return 0
    sleep 0.25
  done
  return 1
}
(cd "$app" && exec "${no_aslr[@]}" /usr/lib/wine/wine webpmirror.exe --watch --quiet watched \
  >/dev/null 2>"$try/watch.err") &
watch=$!
wait_for "$app/watched_lin/watched/first.webp" || fail "the watch made no first copy: $(cat "$try/watch.err")"
cp tests/images/rgba.png "$app/watched/arrived.png"
wait_for "$app/watched_lin/watched/arrived.webp" || fail "the watch did not convert a photo that arrived: $(cat "$try/watch.err")"
# The program is the subshell's child, or the subshell itself once it
# became Wine.
pkill -INT -P "$watch" || kill -INT "$watch" || fail "no watch to stop"
wait "$watch" || true  # ended by the interrupt
timeout 600 /usr/lib/wine/wineserver64 -w || fail "Wine did not end after the watch"
grep -q 'watched for .*: 1 copy made, 0 without a copy' "$try/watch.err" ||
  fail "the watch did not end with its line: $(cat "$try/watch.err")"
[ -z "$(find "$app/watched_lin" -name '*.part' -o -name '*.watching')" ] || fail "the watch left files"
