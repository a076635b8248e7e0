#include "low_pass.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// The outer tap of three at most: [1, 2, 1] / 4. Past it, five taps.
const int kThreeTaps = 16;

inline uint8_t Tapped3(uint16_t a, uint16_t b, uint16_t c, uint16_t outer, uint16_t inner) {
  return static_cast<uint8_t>((outer * (a + c) + inner * b + 32) >> 6);
}

// Each step in 16 bits, which the sum never leaves, so that vector code
// takes 16 samples at a time.
inline uint8_t Tapped5(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e, uint16_t outer,
                       uint16_t middle) {
  const auto sides = static_cast<uint16_t>(outer * static_cast<uint16_t>(a + e));
  const auto near = static_cast<uint16_t>(static_cast<uint16_t>(b + d) << 6);
  const auto sum = static_cast<uint16_t>(sides + near + static_cast<uint16_t>(middle * c) + 128);
  return static_cast<uint8_t>(sum >> 8);
}

// Three taps [outer, 64 - 2 outer, outer] / 64 of count samples, from a, b
// and c; out is none of them. In whole blocks of 16, of which GCC's -O2
// makes vector code (of a loop with a tail it makes none), then the rest;
// and in a function of its own, whose __restrict spares the loop a check
// that its rows do not overlap (inlined, GCC's -O2 makes none of it).
[[gnu::noinline]] void Taps3(const uint8_t* __restrict a, const uint8_t* __restrict b,
                             const uint8_t* __restrict c, size_t count, int weight,
                             uint8_t* __restrict out) {
  const auto outer = static_cast<uint16_t>(weight);
  const auto inner = static_cast<uint16_t>(64 - 2 * weight);
  const size_t blocks = count & ~size_t{15};
  for (size_t i = 0; i < blocks; ++i) out[i] = Tapped3(a[i], b[i], c[i], outer, inner);
  for (size_t i = blocks; i < count; ++i) out[i] = Tapped3(a[i], b[i], c[i], outer, inner);
}

// [1, 2, 1] / 4 and then the three taps of outer, in one: five taps
// [outer, 64, 128 - 2 outer, 64, outer] / 256, whose sums a 16-bit lane
// holds. As Taps3.
[[gnu::noinline]] void Taps5(const uint8_t* __restrict a, const uint8_t* __restrict b,
                             const uint8_t* __restrict c, const uint8_t* __restrict d,
                             const uint8_t* __restrict e, size_t count, int weight,
                             uint8_t* __restrict out) {
  const auto outer = static_cast<uint16_t>(weight);
  const auto middle = static_cast<uint16_t>(128 - 2 * weight);
  const size_t blocks = count & ~size_t{15};
  for (size_t i = 0; i < blocks; ++i) {
    out[i] = Tapped5(a[i], b[i], c[i], d[i], e[i], outer, middle);
  }
  for (size_t i = blocks; i < count; ++i) {
    out[i] = Tapped5(a[i], b[i], c[i], d[i], e[i], outer, middle);
  }
}

// The taps of weight, in 64ths to 32, of the samples at rows[0] to rows[4],
// the sample itself at rows[2] and its neighbours two a side.
void Tap(const uint8_t* const rows[5], size_t count, int weight, uint8_t* out) {
  if (weight <= kThreeTaps) {
    Taps3(rows[1], rows[2], rows[3], count, weight, out);
  } else {
    Taps5(rows[0], rows[1], rows[2], rows[3], rows[4], count, weight - kThreeTaps, out);
  }
}

}  // namespace

int LowPassWeight(int from, int to) {
  if (to <= 0 || from <= to) return 0;
  if (int64_t{2} * from >= int64_t{5} * to) return 2 * kThreeTaps;
  if (from >= 2 * to) {
    return kThreeTaps + static_cast<int>((int64_t{32} * (from - 2 * to) + to / 2) / to);
  }
  return static_cast<int>((int64_t{kThreeTaps} * (from - to) + to / 2) / to);
}

void LowPass(uint8_t* samples, int width, int height, int channels, int across, int down) {
  if (across <= 0 && down <= 0) return;
  const size_t row_bytes = size_t{1} * width * channels;
  const size_t step = channels;
  if (across > 0 && width > 1) {
    // Each row copied between two edge samples a side, which stand in for
    // its missing neighbours.
    std::vector<uint8_t> padded(row_bytes + 4 * step);
    for (int y = 0; y < height; ++y) {
      uint8_t* out = samples + y * row_bytes;
      uint8_t* in = padded.data();
      std::copy(out, out + row_bytes, in + 2 * step);
      for (size_t edge = 0; edge < 2 * step; edge += step) {
        std::copy(out, out + step, in + edge);
        std::copy(out + row_bytes - step, out + row_bytes, in + 2 * step + row_bytes + edge);
      }
      const uint8_t* const rows[5] = {in, in + step, in + 2 * step, in + 3 * step, in + 4 * step};
      Tap(rows, row_bytes, across, out);
    }
  }
  if (down <= 0 || height < 2) return;
  // Each row is smoothed with the rows as they were: the two above are
  // kept; an edge row stands in for the missing ones.
  std::vector<uint8_t> above2(samples, samples + row_bytes), above1(above2), row(row_bytes);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = samples + y * row_bytes;
    std::copy(out, out + row_bytes, row.begin());
    const uint8_t* below1 = y + 1 < height ? out + row_bytes : row.data();
    const uint8_t* below2 = y + 2 < height ? out + 2 * row_bytes : below1;
    const uint8_t* const rows[5] = {above2.data(), above1.data(), row.data(), below1, below2};
    Tap(rows, row_bytes, down, out);
    std::swap(above2, above1);
    std::swap(above1, row);
  }
}
