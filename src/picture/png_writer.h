// An image as a PNG file: what both systems' encoders read with its alpha,
// and larger than a WebP file (cwebp on Windows reads through Windows' own
// decoders, which know no PAM; raw YUV it takes up to a WebP file's size).
#ifndef WEBPMIRROR_PNG_WRITER_H_
#define WEBPMIRROR_PNG_WRITER_H_

#include <cstddef>
#include <functional>
#include <string>

#include "image.h"

// Where bytes go: false with *error where they cannot.
using ByteSink = std::function<bool(const char* bytes, size_t size, std::string* error)>;

// Writes image, RGB or RGBA, into sink as a PNG file, compressed at zlib's
// fastest: the encoder reads it once, as it comes. False with *error set.
bool WritePng(const Image& image, const ByteSink& sink, std::string* error);

#endif  // WEBPMIRROR_PNG_WRITER_H_
