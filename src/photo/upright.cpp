#include "upright.h"

#include <algorithm>
#include <cstring>

namespace {

// Calls put(shown, stored) with the index of each shown sample and that of
// the stored one it shows, of a width x height photo stored in rows stride
// samples apart; the shown rows follow one another.
template <typename Put>
void ForEachShown(int width, int height, ptrdiff_t stride, int orientation, Put put) {
  const ptrdiff_t w = width, h = height, s = stride;
  // For each orientation, where the shown top left comes from, and the
  // steps in the stored samples that one sample right and one row down in
  // the shown photo are.
  struct Steps {
    ptrdiff_t first, right, down;
  };
  const Steps steps[] = {
      {0, 1, s},                      // 1, and any other value
      {w - 1, -1, s},                 // 2
      {s * (h - 1) + w - 1, -1, -s},  // 3
      {s * (h - 1), 1, -s},           // 4
      {0, s, 1},                      // 5
      {s * (h - 1), -s, 1},           // 6
      {s * (h - 1) + w - 1, -s, -1},  // 7
      {w - 1, s, -1},                 // 8
  };
  const Steps& step = steps[orientation >= 1 && orientation <= 8 ? orientation - 1 : 0];
  const ptrdiff_t shown_width = SwapsSides(orientation) ? h : w;
  const ptrdiff_t shown_height = SwapsSides(orientation) ? w : h;
  // Square tiles: a quarter turn reads a stored column for each shown row,
  // and within a tile the rows those columns cross stay in the cache.
  const ptrdiff_t kTile = 64;
  for (ptrdiff_t top = 0; top < shown_height; top += kTile) {
    const ptrdiff_t bottom = std::min(top + kTile, shown_height);
    for (ptrdiff_t left = 0; left < shown_width; left += kTile) {
      const ptrdiff_t right = std::min(left + kTile, shown_width);
      for (ptrdiff_t y = top; y < bottom; ++y) {
        ptrdiff_t from = step.first + y * step.down + left * step.right;
        for (ptrdiff_t x = left; x < right; ++x, from += step.right) put(y * shown_width + x, from);
      }
    }
  }
}

}  // namespace

void TurnPlane(const uint8_t* stored, int stride, int width, int height, int orientation,
               const uint8_t* levels, uint8_t* shown) {
  ForEachShown(width, height, stride, orientation,
               [&](ptrdiff_t to, ptrdiff_t from) { shown[to] = levels[stored[from]]; });
}

void TurnPixels(const uint8_t* stored, int width, int height, int channels, int orientation,
                uint8_t* shown) {
  ForEachShown(width, height, width, orientation, [&](ptrdiff_t to, ptrdiff_t from) {
    std::memcpy(shown + to * channels, stored + from * channels, channels);
  });
}

int OrientationOfFlip(int flip) {
  static const int kOrientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
  return flip >= 0 && flip < 8 ? kOrientations[flip] : 1;
}
