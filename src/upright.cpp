#include "upright.h"

#include <cstring>

void TurnPixels(const uint8_t* stored, int width, int height, int orientation, uint8_t* shown) {
  const ptrdiff_t w = width, h = height, pixel = 3;
  // Where the shown top left comes from, and the steps in the stored
  // pixels that one pixel right and one row down in the shown photo are.
  ptrdiff_t first = 0, right = 1, down = w;
  switch (orientation) {
    case 2: first = w - 1, right = -1, down = w; break;
    case 3: first = w * h - 1, right = -1, down = -w; break;
    case 4: first = w * (h - 1), right = 1, down = -w; break;
    case 5: first = 0, right = w, down = 1; break;
    case 6: first = w * (h - 1), right = -w, down = 1; break;
    case 7: first = w * h - 1, right = -w, down = -1; break;
    case 8: first = w - 1, right = w, down = -1; break;
    default: break;
  }
  const ptrdiff_t shown_width = SwapsSides(orientation) ? h : w;
  const ptrdiff_t shown_height = SwapsSides(orientation) ? w : h;
  for (ptrdiff_t y = 0; y < shown_height; ++y) {
    ptrdiff_t from = first + y * down;
    uint8_t* row = shown + y * shown_width * pixel;
    for (ptrdiff_t x = 0; x < shown_width; ++x, from += right) {
      std::memcpy(row + x * pixel, stored + from * pixel, pixel);
    }
  }
}
