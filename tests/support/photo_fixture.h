// Photos that the tests make: JPEGs of blocks of colour, with the EXIF
// segment or the colour profile they are to carry, and what a decoded
// copy holds.
#ifndef WEBPMIRROR_TESTS_PHOTO_FIXTURE_H_
#define WEBPMIRROR_TESTS_PHOTO_FIXTURE_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// A width x height JPEG of quality 95 (or quality), its colours not
// subsampled (at 4:2:0, as cameras store them, with subsampled), each
// pixel colour(x, y).
std::string MakeJpeg(int width, int height, const std::function<Rgb(int, int)>& colour,
                     bool subsampled = false, int quality = 95);

// Inks of cyan, magenta, yellow and black, from 0 (none) to 255.
struct Cmyk {
  int c = 0, m = 0, y = 0, k = 0;
};

// A width x height CMYK JPEG of quality 95, each pixel inks(x, y), as
// Photoshop writes them: YCCK with Adobe's APP14 segment, the inks stored
// inverted.
std::string MakeCmykJpeg(int width, int height, const std::function<Cmyk(int, int)>& inks);

// The same JPEG with an APP1 "Exif" segment first, holding tiff.
std::string WithExif(const std::string& jpeg, const std::string& tiff);

// The same JPEG with a segment of marker and payload first.
std::string WithSegment(const std::string& jpeg, int marker, const std::string& payload);

// The same JPEG with the XMP packet in its APP1 segment, as Adobe's
// software writes it.
std::string WithXmp(const std::string& jpeg, const std::string& packet);

// Photoshop's image resources, as an APP13 segment holds them after its
// header, with one IPTC-IIM resource of record 2's datasets, each a
// number and its value, in order.
std::string IptcResources(const std::vector<std::pair<int, std::string>>& datasets);

// An XMP packet of one rdf:Description that holds properties, with the
// prefixes dc, xmp, photoshop, exif, tiff, xmpMM, lr, Iptc4xmpCore and
// Iptc4xmpExt declared.
std::string XmpPacket(const std::string& properties);

// The same JPEG with between after the segment that follows its SOI (the
// APP1 of WithExif): bytes that are no segment, or segments.
std::string AfterFirstSegment(const std::string& jpeg, const std::string& between);

// APP13 segments of 64 kB each, as Photoshop writes them, at least size
// bytes in all: a header longer than the first read of a photo.
std::string LongSegments(size_t size);

// The TIFF data of an Exif segment whose IFD0 has one Orientation entry
// of value, big-endian ("MM"), or little-endian ("II").
std::string OrientationTiff(int value, bool big_endian = true);

// The same JPEG with profile in APP2 "ICC_PROFILE" segments, split into
// chunks of at most chunk bytes.
std::string WithProfile(const std::string& jpeg, const std::string& profile, size_t chunk = 65519);

// A width x height 8-bit RGB PNG, each pixel colour(x, y), with profile in
// an iCCP chunk (none for ""), an sRGB chunk with srgb, and the TIFF block
// exif in an eXIf chunk (none for ""), and the XMP packet xmp in an
// iTXt chunk, deflated with deflate_xmp (none for "").
std::string MakePng(int width, int height, const std::function<Rgb(int, int)>& colour,
                    const std::string& profile = "", bool srgb = false,
                    const std::string& exif = "", const std::string& xmp = "",
                    bool deflate_xmp = false);

// An RGB profile with sRGB's primaries and white but linear channels: a
// pixel of level v in it is sRGB's encoding of v / 255 of the light.
std::string LinearProfile();

// A CMYK input profile under which every ink shows the grey of CIELAB's
// L* 50: a rule no printer's profile has, that no other can be taken for.
// (Paper without ink is white under every profile: Little CMS maps it so.)
std::string GreyInksProfile();

// Pixels as a binary PPM holds them.
struct Pixels {
  int width = 0, height = 0;
  std::string rgb;
  Rgb At(int x, int y) const;
};
// The pixels of a binary PPM file's bytes; none when it is not one.
Pixels ReadPpm(const std::string& bytes);

#endif  // WEBPMIRROR_TESTS_PHOTO_FIXTURE_H_
