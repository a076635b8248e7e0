// How large a copy is: its photo's size as shown, made smaller to fit the
// longest side asked for and a WebP file's own limit, never larger.
#ifndef WEBPMIRROR_COPY_SIZE_H_
#define WEBPMIRROR_COPY_SIZE_H_

#include <cstdint>
#include <optional>
#include <string>

// A WebP file is at most 16383 pixels a side.
const int kMostSide = 16383;

// More than any camera makes (a phone's 200 MP photo has 2 * 10^8): a
// photo that says it is larger is taken for broken before it is decoded.
const uint64_t kMostPixels = uint64_t{1} << 28;

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size& other) const {
    return width == other.width && height == other.height;
  }
  bool operator!=(const Size& other) const { return !(*this == other); }
};

// Whether a picture of size holds a copy of size copy, both standing alike.
inline bool Holds(Size size, Size copy) {
  return size.width >= copy.width && size.height >= copy.height;
}

// The size of the copy of a photo of size shown: its longer side at most
// max_side (0: none asked) and at most kMostSide, the other in proportion,
// rounded to the nearest pixel and at least 1.
Size CopySize(Size shown, int max_side);

// The scale, n/8 for n from 1 to 8, at which libjpeg-turbo decodes a JPEG
// of size stored for a copy of size wanted: the least n that gives at least
// twice wanted both ways, else 8. A scaled decode keeps whatever detail its
// size holds, sharp; scaled no further than that, the copy's filter has
// room to take out what the copy cannot hold. libjpeg-turbo rounds each
// side up.
int EighthsFor(Size stored, Size wanted);

// The size a side is decoded at, at eighths/8, as libjpeg-turbo rounds it.
inline int ScaledSide(int side, int eighths) { return (side * eighths + 7) / 8; }

// The longest side that text asks for, a whole number from 1 to kMostSide
// in plain digits; none for anything else.
std::optional<int> MaxSideOf(const std::string& text);

// What a max_side means, for the lines that name it: "full size" for 0,
// else "at most N pixels a side".
std::string MaxSideText(int max_side);

#endif  // WEBPMIRROR_COPY_SIZE_H_
