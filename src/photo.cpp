#include "photo.h"

#include <libexif/exif-data.h>

#include <cstdint>
#include <map>
#include <string_view>

namespace {

constexpr std::string_view kExifHeader("Exif\0\0", 6);
constexpr std::string_view kIccHeader("ICC_PROFILE\0", 12);

uint8_t ByteAt(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

// ICC's way of splitting a profile over APP2 segments: each holds its
// number and the count, both from 1. A set with a gap or a clash is broken.
std::string JoinProfile(const std::map<int, std::string>& chunks, int count) {
  if (count == 0 || static_cast<int>(chunks.size()) != count) return "";
  std::string profile;
  for (const auto& [number, chunk] : chunks) {
    if (number < 1 || number > count) return "";
    profile += chunk;
  }
  return profile;
}

}  // namespace

PhotoFacts JpegFactsOf(const std::string& head) {
  PhotoFacts facts;
  if (head.size() < 4 || ByteAt(head, 0) != 0xFF || ByteAt(head, 1) != 0xD8) return facts;
  std::string exif;
  std::map<int, std::string> chunks;
  int count = 0;
  bool clash = false;
  size_t at = 2;
  for (;;) {
    if (at + 1 >= head.size() || ByteAt(head, at) != 0xFF) return facts;
    uint8_t marker = ByteAt(head, at + 1);
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    // The image data begins, or the file ends: every header segment is read.
    if (marker == 0xDA || marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (at + 3 >= head.size()) return facts;
    size_t length = ByteAt(head, at + 2) << 8 | ByteAt(head, at + 3);
    if (length < 2 || at + 2 + length > head.size()) return facts;
    std::string payload = head.substr(at + 4, length - 2);
    if (marker == 0xE1 && exif.empty() && payload.compare(0, 6, kExifHeader) == 0) {
      exif = payload;
    } else if (marker == 0xE2 && payload.size() > kIccHeader.size() + 2 &&
               payload.compare(0, kIccHeader.size(), kIccHeader) == 0) {
      int number = ByteAt(payload, kIccHeader.size());
      int of = ByteAt(payload, kIccHeader.size() + 1);
      clash = clash || (count != 0 && of != count) ||
              !chunks.emplace(number, payload.substr(kIccHeader.size() + 2)).second;
      count = of;
    }
    at += 2 + length;
  }
  if (!exif.empty()) facts.orientation = OrientationOf(exif);
  if (!clash) facts.profile = JoinProfile(chunks, count);
  return facts;
}

int OrientationOf(const std::string& exif) {
  ExifData* data = exif_data_new();
  if (data == nullptr) return 1;
  // As the photo says, nothing added: the EXIF standard's defaults would
  // make an Orientation where there is none.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data, reinterpret_cast<const unsigned char*>(exif.data()),
                      static_cast<unsigned int>(exif.size()));
  int orientation = 1;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components == 1 &&
      entry->size >= 2) {
    int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
    if (value >= 1 && value <= 8) orientation = value;
  }
  exif_data_unref(data);
  return orientation;
}
