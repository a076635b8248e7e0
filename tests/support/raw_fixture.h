// Raw photos that the tests make: DNGs as cameras and phones write them,
// a mosaic of red, green and blue samples with a JPEG preview beside it.
#ifndef WEBPMIRROR_TESTS_RAW_FIXTURE_H_
#define WEBPMIRROR_TESTS_RAW_FIXTURE_H_

#include <functional>
#include <string>

#include "photo_fixture.h"

// How a DNG stores its raw data.
enum class RawData {
  kMosaic,      // the sensor's samples, uncompressed
  kLossyJpeg,   // colours demosaiced, in one tile of baseline JPEG: a lossy DNG
  kBrokenJpeg,  // the same, its tile no JPEG: data LibRaw calls broken
  kJpegXl,      // the mosaic said to be in DNG 1.7's JPEG XL, which LibRaw does not know
};

struct DngShape {
  int width = 64, height = 48;  // the raw, as its sensor sees it: even both ways
  // Its colours as LibRaw develops them, in blocks of 2 x 2 pixels that
  // start at even places: its colour matrix is sRGB's own.
  std::function<Rgb(int, int)> colour;
  int orientation = 1;     // its TIFF Orientation
  std::string preview;     // a JPEG, in IFD0; "" for a raw without one
  std::string thumbnail;   // with a preview, a second JPEG, in IFD1; "" for none
  bool adobe_rgb = false;  // its EXIF says it was taken in Adobe RGB
  std::string taken = "2024:05:01 14:03:22";
  // Its GPS IFD says where: 51° 30' 26.4" N, 0° 7' 39" W.
  bool located = false;
  // An XMP packet in IFD0's XMLPacket, as cameras that rate photos write
  // it; "" for none.
  std::string xmp;
  RawData data = RawData::kMosaic;
  // As Adobe's converter writes it: IFD0 a 16 x 12 thumbnail of the
  // colours, uncompressed RGB, and the preview a SubIFD beside the raw's
  // (no IFD1 thumbnail).
  bool as_adobe_writes = false;
};

// The DNG file of shape, little-endian, by Testmaker's camera "Raw One",
// taken at 1/250 s, f/2.8, ISO 400 and 50 mm.
std::string MakeDng(const DngShape& shape);

#endif  // WEBPMIRROR_TESTS_RAW_FIXTURE_H_
