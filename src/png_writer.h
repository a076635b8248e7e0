// An image with an alpha, as a PNG file: what both systems' encoders read
// with its alpha (cwebp on Windows reads through Windows' own decoders,
// which know no PAM).
#ifndef WEBPMIRROR_PNG_WRITER_H_
#define WEBPMIRROR_PNG_WRITER_H_

#include <string>

#include "files.h"
#include "image.h"

// Writes image, 4 channels, into file as an RGBA PNG, compressed at zlib's
// fastest: the encoder reads it once, soon after. False with *error set.
bool WritePng(const Image& image, platform::HeldFile* file, std::string* error);

#endif  // WEBPMIRROR_PNG_WRITER_H_
