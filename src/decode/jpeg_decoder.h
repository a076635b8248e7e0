// A JPEG's pixels, decoded by libjpeg-turbo.
#ifndef WEBPMIRROR_JPEG_DECODER_H_
#define WEBPMIRROR_JPEG_DECODER_H_

#include <string>

#include "image.h"

// Decodes jpeg, the whole file, into *image as RGB (a CMYK or YCCK one as
// its CMYK inks), in room: at the least
// of libjpeg-turbo's scales that still gives the size of its copy, its
// longest side at most max_side (0: none asked), whose own pixels average
// those of the photo. Scaled, and with planes_taken (its colours are
// sRGB's), a JPEG of 4:2:0 and of even size at that scale, at most a WebP
// file's, is decoded into planes instead, without going through RGB. False with *error set when
// it cannot be decoded, or is too large for any photo or for this
// program's memory.
bool DecodeJpeg(const std::string& jpeg, int max_side, bool planes_taken, Bytes* room, Image* image,
                std::string* error);

#endif  // WEBPMIRROR_JPEG_DECODER_H_
