/*
 * Judges a WebP file by its first bytes and its size on disk: ReadHead fetches the bytes,
 * CheckWebp compares the RIFF length with the size, and IsUpToDate keeps only outputs that pass.
 */
#include "copy.h"

#include <fstream>

WebpCheck CheckWebp(const std::string& head, uint64_t size) {
  if (size < kWebpHeaderSize) return WebpCheck::kCutShort;
  if (head.size() < kWebpHeaderSize || head.compare(0, 4, "RIFF") != 0 ||
      head.compare(8, 4, "WEBP") != 0) {
    return WebpCheck::kNotWebp;
  }
  auto byte = [&head](size_t i) {
    return static_cast<uint64_t>(static_cast<unsigned char>(head[i]));
  };
  // The length leaves out the 8 bytes before the form tag: with 100 here, 107 bytes are cut short
  // and 108 or more are whole.
  uint64_t rest = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
  return rest + 8 > size ? WebpCheck::kCutShort : WebpCheck::kWhole;
}

std::string ReadHead(const std::string& path) {
  char head[kWebpHeaderSize];
  std::ifstream file(path, std::ios::binary);
  file.read(head, sizeof head);
  return std::string(head, static_cast<size_t>(file.gcount()));
}

bool IsUpToDate(const platform::FileVersion& output, const std::string& head,
                int64_t newest_image) {
  return output.exists && output.regular && output.modified >= newest_image &&
         CheckWebp(head, output.size) == WebpCheck::kWhole;
}
