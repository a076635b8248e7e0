// What a picture loses before it is scaled down: what its copy cannot hold.
#include "low_pass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The channel of the pixel at x, y of RGB pixels w wide.
int Sample(const std::vector<uint8_t>& pixels, int w, int x, int y, int channel) {
  return pixels[size_t{3} * (size_t{1} * y * w + x) + channel];
}

TEST(LowPass, TakesMoreOfTheFinestDetailTheMoreASideShrinksAndAllOfItFromHalf) {
  // The outer tap is 16 (r - 1) 64ths, to the nearest, for a shrink of
  // r = from / to from 1 to 2; none below 1; 16 + 32 (r - 2) from 2 to
  // 2.5, and 32 past it.
  struct Case {
    int from, to, weight;
  } cases[] = {
      {100, 100, 0},     // not scaled
      {100, 120, 0},     // enlarged: never
      {100, 0, 0},       // no copy
      {1700, 1600, 1},   // 1.0625
      {120, 100, 3},     // 3.2
      {130, 100, 5},     // 4.8
      {150, 100, 8},     // half way
      {199, 100, 16},    // 15.84
      {200, 100, 16},    // [1, 2, 1] / 4
      {225, 100, 24},    // half way on
      {3750, 1600, 27},  // 26.96: a 24 MP photo decoded at 5/8, to 1600
      {250, 100, 32},    // [1, 2, 1] / 4 twice
      {4000, 1081, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowPassWeight(c.from, c.to), c.weight) << c.from << " to " << c.to;
  }
}

TEST(LowPass, MakesStripesOfOnePixelAnEvenGreyEachChannelOnItsOwnAndLeavesAnEvenPlaneSo) {
  // Across: 0 and 255 in turn, of which [1, 2, 1] / 4 is (255 + 0 + 255) / 4
  // or (0 + 2 * 255 + 0) / 4, 127.5 either way, rounded to 128, away from
  // the edges. The second channel is an even 90, the third stripes down,
  // which smoothing across leaves alone.
  const int w = 8, h = 6;
  std::vector<uint8_t> pixels(size_t{3} * w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* pixel = &pixels[size_t{3} * (y * w + x)];
      pixel[0] = x % 2 == 0 ? 0 : 255;
      pixel[1] = 90;
      pixel[2] = y % 2 == 0 ? 0 : 255;
    }
  }
  std::vector<uint8_t> across = pixels;
  LowPass(across.data(), w, h, 3, 16, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      EXPECT_EQ(Sample(across, w, x, y, 0), 128) << x << ", " << y;
      EXPECT_EQ(Sample(across, w, x, y, 1), 90) << x << ", " << y;
      EXPECT_EQ(Sample(across, w, x, y, 2), y % 2 == 0 ? 0 : 255) << x << ", " << y;
    }
  }
  // Both ways: every channel even away from the edges.
  LowPass(pixels.data(), w, h, 3, 16, 16);
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      EXPECT_EQ(Sample(pixels, w, x, y, 0), 128) << x << ", " << y;
      EXPECT_EQ(Sample(pixels, w, x, y, 1), 90) << x << ", " << y;
      EXPECT_EQ(Sample(pixels, w, x, y, 2), 128) << x << ", " << y;
    }
  }
  // At an edge the sample stands in for its missing neighbour: (2 * 0 +
  // 255) / 4 at the left, whose right neighbour is 255.
  EXPECT_EQ(Sample(pixels, w, 0, 2, 0), 64);
}

TEST(LowPass, PastSixteenSpreadsASampleOverFiveAsTheFirstTapsAndThenTheRest) {
  // [1, 2, 1] / 4 and then [w, 64 - 2w, w] / 64 for w = weight - 16 is
  // [w, 64, 128 - 2w, 64, w] / 256: a lone 255 becomes 255 times each, to
  // the nearest, across and, the same, down.
  struct Case {
    int weight;
    std::vector<int> spread;  // from two before it to two after
  } cases[] = {
      {16, {0, 64, 128, 64, 0}},   // [1, 2, 1] / 4
      {24, {8, 64, 112, 64, 8}},   // w = 8
      {32, {16, 64, 96, 64, 16}},  // [1, 4, 6, 4, 1] / 16
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> row(9, 0), column(9, 0);
    row[4] = column[4] = 255;
    LowPass(row.data(), 9, 1, 1, c.weight, 0);
    LowPass(column.data(), 1, 9, 1, 0, c.weight);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(row[2 + i], c.spread[i]) << "weight " << c.weight << ", across, at " << i - 2;
      EXPECT_EQ(column[2 + i], c.spread[i]) << "weight " << c.weight << ", down, at " << i - 2;
    }
    EXPECT_EQ(row[0] + row[1] + row[7] + row[8], 0) << "weight " << c.weight;
  }
}

TEST(LowPass, AWeightOfNoneLeavesEverySample) {
  std::vector<uint8_t> plane = {0, 255, 0, 255, 10, 20, 30, 40};
  const std::vector<uint8_t> before = plane;
  LowPass(plane.data(), 4, 2, 1, 0, 0);
  EXPECT_EQ(plane, before);
}

}  // namespace
