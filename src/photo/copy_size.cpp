/*
 * Works out a copy's size and the scale its JPEG is decoded at, and reads and words the longest
 * side asked for.
 */
#include "copy_size.h"

#include <algorithm>

Size CopySize(Size shown, int max_side) {
  const int most = max_side > 0 ? std::min(max_side, kMostSide) : kMostSide;
  const int longer = std::max(shown.width, shown.height);
  if (longer <= most) return shown;
  // 6000 x 4000 with most 1000 gives 1000 x 667.
  auto scaled = [&](int side) {
    // Rounded to the nearest, in 64 bits: side * most overflows an int.
    int64_t nearest = (int64_t{2} * side * most + longer) / (int64_t{2} * longer);
    // A 10000 x 1 strip at most 100 would round to height 0.
    return static_cast<int>(std::max<int64_t>(nearest, 1));
  };
  return Size{scaled(shown.width), scaled(shown.height)};
}

int EighthsFor(Size stored, Size wanted) {
  int eighths = 1;
  // For 6000 x 4000 and 1000 x 667, 2/8 gives only 1500 across, 3/8 gives 2250: 3.
  while (eighths < 8 && (ScaledSide(stored.width, eighths) < 2 * wanted.width ||
                         ScaledSide(stored.height, eighths) < 2 * wanted.height)) {
    ++eighths;
  }
  return eighths;
}

std::optional<int> MaxSideOf(const std::string& text) {
  // Five digits at most keep std::stoi from overflowing.
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int side = std::stoi(text);
  if (side < 1 || side > kMostSide) return std::nullopt;
  return side;
}

std::string MaxSideText(int max_side) {
  return max_side > 0 ? "at most " + std::to_string(max_side) + " pixels a side" : "full size";
}
