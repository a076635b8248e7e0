#include "low_pass.h"

#include <algorithm>
#include <cstddef>
#include <vector>

int LowPassWeight(int from, int to) {
  if (to <= 0 || from <= to) return 0;
  if (from >= 2 * to) return 16;
  return static_cast<int>((int64_t{16} * (from - to) + to / 2) / to);
}

namespace {

inline uint8_t Tapped(int before, int at, int after, int weight) {
  return static_cast<uint8_t>((weight * (before + after) + (64 - 2 * weight) * at + 32) >> 6);
}

}  // namespace

void LowPass(uint8_t* samples, int width, int height, int channels, int across, int down) {
  const size_t row_bytes = size_t{1} * width * channels;
  std::vector<uint8_t> above(row_bytes), row(row_bytes);
  if (across > 0 && width > 1) {
    for (int y = 0; y < height; ++y) {
      uint8_t* out = samples + y * row_bytes;
      std::copy(out, out + row_bytes, row.begin());
      const size_t step = channels;
      for (size_t i = 0; i < step; ++i) {
        out[i] = Tapped(row[i], row[i], row[i + step], across);
        const size_t last = row_bytes - step + i;
        out[last] = Tapped(row[last - step], row[last], row[last], across);
      }
      for (size_t i = step; i + step < row_bytes; ++i) {
        out[i] = Tapped(row[i - step], row[i], row[i + step], across);
      }
    }
  }
  if (down <= 0 || height < 2) return;
  // Each row is smoothed with the rows as they were: the one above is kept.
  std::copy(samples, samples + row_bytes, above.begin());
  for (int y = 0; y < height; ++y) {
    uint8_t* out = samples + y * row_bytes;
    std::copy(out, out + row_bytes, row.begin());
    const uint8_t* below = y + 1 < height ? out + row_bytes : row.data();
    for (size_t i = 0; i < row_bytes; ++i) out[i] = Tapped(above[i], row[i], below[i], down);
    above.swap(row);
  }
}
