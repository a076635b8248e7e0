// How a photo stored turned or mirrored is shown, by its EXIF Orientation:
// 1 as stored; 2 mirrored left to right; 3 turned half round; 4 mirrored
// top to bottom; 5 mirrored along the diagonal from the top left; 6 turned
// a quarter clockwise; 7 mirrored along the other diagonal; 8 turned a
// quarter anticlockwise.
#ifndef WEBPMIRROR_UPRIGHT_H_
#define WEBPMIRROR_UPRIGHT_H_

#include <cstddef>
#include <cstdint>

// Whether the shown photo is as wide as the stored one is high: 5 to 8.
inline bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// LibRaw's flip of a raw, from 0 to 7, as an EXIF Orientation: LibRaw
// reads a TIFF's Orientation o as flip "50132467"[o % 8]. 1 for any other.
int OrientationOfFlip(int flip);

// Fills shown with a plane of the photo as shown, from stored, width x
// height samples of a byte each, its rows stride bytes apart; the shown
// rows follow one another. Each sample is written as levels[sample].
void TurnPlane(const uint8_t* stored, int stride, int width, int height, int orientation,
               const uint8_t* levels, uint8_t* shown);

// Fills shown with the photo as shown, from stored, width x height pixels
// of channels bytes each, its rows one after the other, as are shown's.
void TurnPixels(const uint8_t* stored, int width, int height, int channels, int orientation,
                uint8_t* shown);

#endif  // WEBPMIRROR_UPRIGHT_H_
