// A picture made the size of its copy by libwebp's rescaler, the one its
// encoder's -resize uses, in the picture's own thread: the encoder is left
// the encoding alone, which holds a slot of the bound.
#ifndef WEBPMIRROR_SCALE_H_
#define WEBPMIRROR_SCALE_H_

#include <cstdint>

#include "copy_size.h"

// Scales planes, the luma of from and the blue and red colour at half its
// size (rounded up), each in rows strides[plane] bytes apart (the colours'
// alike), into scaled, room for those of to one after the other, each in
// rows of its width. Each pixel of to is the mean of those it stands for.
// False where libwebp finds no memory for it.
bool ScalePlanes(const uint8_t* const planes[3], const int strides[3], Size from, Size to,
                 uint8_t* scaled);

#endif  // WEBPMIRROR_SCALE_H_
