// What a JPEG's own header says of how it is to be shown: the EXIF
// orientation, and the colour profile its pixels are in.
#ifndef WEBPMIRROR_PHOTO_H_
#define WEBPMIRROR_PHOTO_H_

#include <cstddef>
#include <string>

struct PhotoFacts {
  bool png = false;     // a PNG file, whose orientation is not read
  int orientation = 1;  // EXIF Orientation, from 1 to 8: 1 when untagged or unreadable
  std::string profile;  // the ICC profile, its chunks joined in order; "" for none or a broken one
};

// How many of a file's first bytes are read for its facts: the EXIF
// segment is at most 64 kB, and a profile beyond this is rare enough to be
// taken for none.
const size_t kPhotoHeadBytes = size_t{256} * 1024;

// The facts of a JPEG whose first bytes are head. Anything else, and a
// segment cut short or beyond head, give nothing: the facts of a plain photo.
PhotoFacts JpegFactsOf(const std::string& head);

// The facts of a PNG file whose first bytes are head: its iCCP profile,
// inflated, up to its image data; none where an sRGB chunk says the
// pixels are sRGB, for a broken profile, or anything but a PNG.
PhotoFacts PngFactsOf(const std::string& head);

// The Orientation in IFD0 of an APP1 segment's "Exif\0\0" payload, read by
// libexif: 1 when there is none, or it is not one short from 1 to 8.
int OrientationOf(const std::string& exif);

#endif  // WEBPMIRROR_PHOTO_H_
