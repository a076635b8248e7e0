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
  int channels = 3;           // 3: RGB; 4: RGB and an alpha that is not premultiplied
  uint8_t* pixels = nullptr;  // rows of width pixels one after the other, in the room given
  // Instead, pixels holds the planes of luma, then of blue and red colour
  // at half the width and height, rounded up, in JPEG's full range, and
  // their colours are sRGB's: nothing is left to convert.
  bool yuv = false;
  ColourSpace colours;  // for a decoder that finds them in the photo
};

// A WebP file is at most 16383 pixels a side.
const int kMostSide = 16383;

#endif  // WEBPMIRROR_IMAGE_H_
