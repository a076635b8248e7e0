// A photo decoded: its pixels as stored, 8 bits a channel, and what its
// decoder found of their colours. Each format's decoder gives one; the
// turn, the colours and the picture's writer act on it.
#ifndef WEBPMIRROR_IMAGE_H_
#define WEBPMIRROR_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "colour.h"
#include "copy_size.h"

// Room for bytes, never set to zero: those who take it fill all they take.
struct Bytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// Makes bytes hold at least size of them; what they held does not count.
inline uint8_t* Room(Bytes* bytes, size_t size) {
  if (bytes->size < size) {
    bytes->data.reset(new uint8_t[size]);
    bytes->size = size;
  }
  return bytes->data.get();
}

struct Image {
  int width = 0, height = 0;
  // The photo's own size as stored, which the decoder may have scaled
  // down to width x height.
  int photo_width = 0, photo_height = 0;
  int channels = 3;           // 3: RGB; 4: RGB and an alpha that is not premultiplied
  uint8_t* pixels = nullptr;  // rows of width pixels one after the other, in the room given
  // Instead, pixels holds the planes of luma, then of blue and red colour
  // at half the width and height, rounded up, in JPEG's full range, and
  // their colours are sRGB's: nothing is left to convert.
  bool yuv = false;
  ColourSpace colours;  // for a decoder that finds them in the photo
  // The photo's EXIF block, "Exif\0\0" and TIFF, for a decoder that finds
  // it apart from the photo's first bytes: a HEIF's Exif item.
  std::string exif;
  std::string xmp;  // the same of its XMP packet: a HEIF's XMP item
  // Instead, pixels holds CMYK inks, four bytes each, as the photo stores
  // them.
  bool cmyk = false;
  // Its data ended before the image did: the rest is the decoder's own.
  bool cut_short = false;
  // The turn it is shown with, as EXIF numbers them, where its decoder
  // knows better than the plan (a raw's, by what it was made of); 0: the
  // plan's.
  int orientation = 0;
  // What its copy is made of in place of the photo, where that is not the
  // photo itself, said as the run names it; "" where it is.
  std::string stand_in;
};

// Whether a process whose pointers are pointer_bytes long has room for a
// width x height photo's picture, at 8 bytes a pixel at most: a 32-bit one
// has 2 GB of addresses, in pieces, and takes 1 GB at the most.
inline bool FitsMemory(int width, int height, size_t pointer_bytes) {
  return pointer_bytes >= 8 || uint64_t{8} * width * height <= uint64_t{1} << 30;
}

#endif  // WEBPMIRROR_IMAGE_H_
