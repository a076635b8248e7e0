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

inline uint8_t Tapped(uint16_t before, uint16_t at, uint16_t after, uint16_t outer,
                      uint16_t inner) {
  return static_cast<uint8_t>((outer * (before + after) + inner * at + 32) >> 6);
}

// One row of count samples from before, at and after, apart by the same
// step; out is none of them. In whole blocks of 16, of which GCC's -O2 makes
// vector code (of a loop with a tail it makes none), then the rest.
void Taps(const uint8_t* __restrict before, const uint8_t* __restrict at,
          const uint8_t* __restrict after, size_t count, int weight, uint8_t* __restrict out) {
  const auto outer = static_cast<uint16_t>(weight);
  const auto inner = static_cast<uint16_t>(64 - 2 * weight);
  const size_t blocks = count & ~size_t{15};
  for (size_t i = 0; i < blocks; ++i) out[i] = Tapped(before[i], at[i], after[i], outer, inner);
  for (size_t i = blocks; i < count; ++i) {
    out[i] = Tapped(before[i], at[i], after[i], outer, inner);
  }
}

}  // namespace

void LowPass(uint8_t* samples, int width, int height, int channels, int across, int down) {
  if (across <= 0 && down <= 0) return;
  const size_t row_bytes = size_t{1} * width * channels;
  const size_t step = channels;
  std::vector<uint8_t> above(row_bytes), row(row_bytes);
  if (across > 0 && width > 1) {
    for (int y = 0; y < height; ++y) {
      uint8_t* out = samples + y * row_bytes;
      std::copy(out, out + row_bytes, row.begin());
      const uint8_t* in = row.data();
      // An edge sample stands in for its missing neighbour.
      Taps(in, in, in + step, step, across, out);
      Taps(in, in + step, in + 2 * step, row_bytes - 2 * step, across, out + step);
      const size_t last = row_bytes - step;
      Taps(in + last - step, in + last, in + last, step, across, out + last);
    }
  }
  if (down <= 0 || height < 2) return;
  // Each row is smoothed with the rows as they were: the one above is kept.
  std::copy(samples, samples + row_bytes, above.begin());
  for (int y = 0; y < height; ++y) {
    uint8_t* out = samples + y * row_bytes;
    std::copy(out, out + row_bytes, row.begin());
    const uint8_t* below = y + 1 < height ? out + row_bytes : row.data();
    Taps(above.data(), row.data(), below, row_bytes, down, out);
    above.swap(row);
  }
}
