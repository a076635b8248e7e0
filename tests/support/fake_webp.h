// What the test encoder writes: a file that reads as a whole WebP
// container, a RIFF header and one chunk, naming its input.
#ifndef WEBPMIRROR_TESTS_FAKE_WEBP_H_
#define WEBPMIRROR_TESTS_FAKE_WEBP_H_

#include <string>

// size as the 4 little-endian bytes of a RIFF length.
inline std::string RiffSize(size_t size) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(size >> shift);
  return bytes;
}

inline std::string FakeWebp(const std::string& input) {
  std::string image = "webp of " + input;
  std::string payload = "WEBPVP8L" + RiffSize(image.size()) + image;
  return "RIFF" + RiffSize(payload.size()) + payload;
}

#endif  // WEBPMIRROR_TESTS_FAKE_WEBP_H_
