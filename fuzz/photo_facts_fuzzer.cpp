// libFuzzer: the reader of a photo's first bytes, a JPEG's segments and
// the EXIF that libexif reads from them among them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "photo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PhotoFactsOf(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
