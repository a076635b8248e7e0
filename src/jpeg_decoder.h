// A JPEG's pixels, decoded by libjpeg-turbo.
#ifndef WEBPMIRROR_JPEG_DECODER_H_
#define WEBPMIRROR_JPEG_DECODER_H_

#include <string>

#include "image.h"

// Decodes jpeg, the whole file, into *image as RGB, in room. False with
// *error set when it cannot be decoded or is too large for a WebP file.
bool DecodeJpeg(const std::string& jpeg, Bytes* room, Image* image, std::string* error);

#endif  // WEBPMIRROR_JPEG_DECODER_H_
