// libFuzzer: the HEIF decoder on any bytes, as a photo's file could hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "heif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes room;
  Image image;
  std::string error;
  DecodeHeif(std::string(reinterpret_cast<const char*>(data), size), 0, &room, &image, &error);
  return 0;
}
