// What a child wrote, held instead of shown: the last of it only, so that a
// runaway child cannot take the run's memory.
#ifndef WEBPMIRROR_HELD_H_
#define WEBPMIRROR_HELD_H_

#include <cstddef>
#include <string>

// cwebp writes about a kilobyte an image.
const size_t kHeldBytes = size_t{64} * 1024;

class HeldOutput {
 public:
  explicit HeldOutput(size_t limit = kHeldBytes) : limit_(limit) {}

  // Adds bytes; when the text grows past the limit, its first lines go.
  void Add(const char* bytes, size_t size);

  const std::string& text() const { return text_; }
  // Whether lines were dropped from its start.
  bool cut() const { return cut_; }

 private:
  size_t limit_;
  std::string text_;
  bool cut_ = false;
};

#endif  // WEBPMIRROR_HELD_H_
