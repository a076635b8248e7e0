// The pictures that a raw holds in its TIFF structure, read by libtiff
// where LibRaw cannot read the raw at all (a compression or a camera newer
// than it): the camera's JPEG previews and uncompressed RGB thumbnails, in
// its IFDs and their SubIFDs, as DNG keeps them.
#ifndef WEBPMIRROR_TIFF_PREVIEW_H_
#define WEBPMIRROR_TIFF_PREVIEW_H_

#include <string>

#include "image.h"

// Decodes the largest JPEG preview of tiff, the whole file, into *image as
// RGB, in room, as DecodeJpeg does (max_side and planes_taken as it takes
// them), or where it has none its largest RGB thumbnail, whole; *kind says
// which, "preview" or "thumbnail", and its orientation is IFD0's. False
// where it holds neither, or libtiff cannot be loaded or read it.
bool DecodeTiffPreview(const std::string& tiff, int max_side, bool planes_taken, Bytes* room,
                       Image* image, std::string* kind);

#endif  // WEBPMIRROR_TIFF_PREVIEW_H_
