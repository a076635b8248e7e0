// The memory that raws being developed at once hold together, shared out
// among the threads that develop them.
#ifndef WEBPMIRROR_DEVELOPING_SHARE_H_
#define WEBPMIRROR_DEVELOPING_SHARE_H_

#include <cstdint>

// What the developments at once hold together: one alone may hold more,
// up to what LibRaw is let allocate; a 32-bit process has room for 1 GB.
const uint64_t kMostDevelopingBytes = sizeof(void*) >= 8 ? uint64_t{2} << 30 : uint64_t{1} << 30;

// A development's share of the memory, waited for while the others hold
// too much of it, and given back as it ends.
class DevelopingShare {
 public:
  explicit DevelopingShare(uint64_t bytes);
  DevelopingShare(const DevelopingShare&) = delete;
  DevelopingShare& operator=(const DevelopingShare&) = delete;
  ~DevelopingShare();

  // How many developments wait for their share now.
  static int Waiting();

 private:
  uint64_t bytes_;
};

#endif  // WEBPMIRROR_DEVELOPING_SHARE_H_
