// An image as a PNG file: what both systems' encoders read with its alpha,
// and larger than a WebP file (cwebp on Windows reads through Windows' own
// decoders, which know no PAM; raw YUV it takes up to a WebP file's size).
#ifndef WEBPMIRROR_PNG_WRITER_H_
#define WEBPMIRROR_PNG_WRITER_H_

#include <string>

#include "files.h"
#include "image.h"

// Writes image, RGB or RGBA, into file as a PNG, compressed at zlib's
// fastest: the encoder reads it once, soon after. False with *error set.
bool WritePng(const Image& image, platform::HeldFile* file, std::string* error);

#endif  // WEBPMIRROR_PNG_WRITER_H_
