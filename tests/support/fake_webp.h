// What the test encoder writes: the smallest file that reads as a whole
// WebP container, naming its input.
#ifndef WEBPMIRROR_TESTS_FAKE_WEBP_H_
#define WEBPMIRROR_TESTS_FAKE_WEBP_H_

#include <string>

inline std::string FakeWebp(const std::string& input) {
  std::string payload = "WEBPwebp of " + input;
  std::string size;
  for (int shift = 0; shift < 32; shift += 8) size += static_cast<char>(payload.size() >> shift);
  return "RIFF" + size + payload;
}

#endif  // WEBPMIRROR_TESTS_FAKE_WEBP_H_
