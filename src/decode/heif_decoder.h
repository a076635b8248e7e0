// A HEIF photo's primary image, decoded by libheif with libde265 as a
// viewer shows it: its own rotation, mirror and crop applied.
#ifndef WEBPMIRROR_HEIF_DECODER_H_
#define WEBPMIRROR_HEIF_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "image.h"

// Decodes photo, the whole file, into *image, in room: RGB, or RGBA when it
// has an alpha; 8 bits a channel, rounded from more; with the ICC profile
// or the nclx code points it gives, and its Exif item. False with *error set when it cannot
// be decoded, or says it is larger than a WebP file can be or than this
// process has room for, which is found before anything is made of it. Its
// tiles are decoded on threads more of its own, or on this thread for 0.
bool DecodeHeif(const std::string& photo, int threads, Bytes* room, Image* image,
                std::string* error);

// A sample of bits, from 9 to 16, at 8 bits: the nearest level.
inline uint8_t To8Bits(unsigned sample, int bits) {
  const unsigned most = (1u << bits) - 1;
  return static_cast<uint8_t>((sample * 255 + most / 2) / most);
}

#endif  // WEBPMIRROR_HEIF_DECODER_H_
