#include "upright.h"

#include <cstring>

void TurnPixels(const uint8_t* stored, int width, int height, int orientation, uint8_t* shown) {
  const ptrdiff_t w = width, h = height, pixel = 3;
  // For each orientation, where the shown top left comes from, and the
  // steps in the stored pixels that one pixel right and one row down in
  // the shown photo are.
  struct Steps {
    ptrdiff_t first, right, down;
  };
  const Steps steps[] = {
      {0, 1, w},             // 1, and any other value
      {w - 1, -1, w},        // 2
      {w * h - 1, -1, -w},   // 3
      {w * (h - 1), 1, -w},  // 4
      {0, w, 1},             // 5
      {w * (h - 1), -w, 1},  // 6
      {w * h - 1, -w, -1},   // 7
      {w - 1, w, -1},        // 8
  };
  const Steps& step = steps[orientation >= 1 && orientation <= 8 ? orientation - 1 : 0];
  const ptrdiff_t shown_width = SwapsSides(orientation) ? h : w;
  const ptrdiff_t shown_height = SwapsSides(orientation) ? w : h;
  for (ptrdiff_t y = 0; y < shown_height; ++y) {
    ptrdiff_t from = step.first + y * step.down;
    uint8_t* row = shown + y * shown_width * pixel;
    for (ptrdiff_t x = 0; x < shown_width; ++x, from += step.right) {
      std::memcpy(row + x * pixel, stored + from * pixel, pixel);
    }
  }
}
