#include "photo.h"

#include <libexif/exif-data.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kExifHeader("Exif\0\0", 6);
constexpr std::string_view kIccHeader("ICC_PROFILE\0", 12);
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kPhotoshopHeader("Photoshop 3.0\0", 14);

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
  facts.format = PhotoFormat::kJpeg;
  std::string exif;
  std::map<int, std::string> chunks;
  int count = 0;
  bool clash = false;
  // Where head ends inside the header: more of the file may tell.
  auto unread = [&facts] {
    facts.header_unread = true;
    return facts;
  };
  size_t at = 2;
  for (;;) {
    // What is not a marker before one (libjpeg warns of "extraneous
    // bytes"), and a 0xFF stuffed with 0, are passed over.
    while (at < head.size() && ByteAt(head, at) != 0xFF) ++at;
    if (at + 1 >= head.size()) return unread();
    uint8_t marker = ByteAt(head, at + 1);
    if (marker == 0xFF || marker == 0x00) {  // fill bytes before a marker, or a stuffed 0xFF
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    // The image data begins, or the file ends: every header segment is read.
    if (marker == 0xDA || marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (at + 3 >= head.size()) return unread();
    size_t length = ByteAt(head, at + 2) << 8 | ByteAt(head, at + 3);
    if (length < 2) return facts;
    if (at + 2 + length > head.size()) return unread();
    std::string payload = head.substr(at + 4, length - 2);
    // A frame header: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && payload.size() >= 5) {
      facts.height = ByteAt(payload, 1) << 8 | ByteAt(payload, 2);
      facts.width = ByteAt(payload, 3) << 8 | ByteAt(payload, 4);
      facts.cmyk = payload.size() >= 6 && ByteAt(payload, 5) == 4;
    } else if (marker == 0xEE && payload.compare(0, 5, "Adobe") == 0) {
      facts.inverted = true;
    } else if (marker == 0xE1 && exif.empty() && payload.compare(0, 6, kExifHeader) == 0) {
      exif = payload;
    } else if (marker == 0xE1 && facts.xmp.empty() && payload.compare(0, 29, kXmpHeader) == 0) {
      facts.xmp = payload.substr(kXmpHeader.size());
    } else if (marker == 0xED && payload.compare(0, 14, kPhotoshopHeader) == 0) {
      // A long one is split over segments, each with the header.
      facts.photoshop += payload.substr(kPhotoshopHeader.size());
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
  facts.exif = std::move(exif);
  if (!clash) facts.profile = JoinProfile(chunks, count);
  return facts;
}

bool EndsJpeg(const std::string& tail) {
  size_t end = tail.find_last_not_of('\0');
  return end != std::string::npos && end >= 1 && ByteAt(tail, end - 1) == 0xFF &&
         ByteAt(tail, end) == 0xD9;
}

namespace {

const std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Far above any real profile or XMP: a stream that inflates past it is refused.
const size_t kMostInflated = size_t{4} << 20;

uint32_t FourAt(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(ByteAt(bytes, at)) << 24 | ByteAt(bytes, at + 1) << 16 |
         ByteAt(bytes, at + 2) << 8 | ByteAt(bytes, at + 3);
}

// A zlib stream inflated, or "" when it is broken or too large.
std::string Inflated(const std::string& stream) {
  z_stream inflater = {};
  if (inflateInit(&inflater) != Z_OK) return "";
  inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  inflater.avail_in = static_cast<uInt>(stream.size());
  std::string out;
  int status = Z_OK;
  while (status == Z_OK && out.size() < kMostInflated) {
    char chunk[16384];
    inflater.next_out = reinterpret_cast<Bytef*>(chunk);
    inflater.avail_out = sizeof chunk;
    status = inflate(&inflater, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - inflater.avail_out);
  }
  inflateEnd(&inflater);
  return status == Z_STREAM_END ? out : "";
}

// The XMP an iTXt chunk's data holds, "" for any other: its keyword,
// compression flag and method, language and translated keyword, then the
// text, deflated where the flag says.
std::string XmpOfText(const std::string& data) {
  constexpr std::string_view kKeyword("XML:com.adobe.xmp\0", 18);
  if (data.compare(0, kKeyword.size(), kKeyword) != 0 || data.size() < kKeyword.size() + 2) {
    return "";
  }
  const bool deflated = data[kKeyword.size()] == 1;
  const size_t language_end = data.find('\0', kKeyword.size() + 2);
  if (language_end == std::string::npos) return "";
  const size_t keyword_end = data.find('\0', language_end + 1);
  if (keyword_end == std::string::npos) return "";
  std::string text = data.substr(keyword_end + 1);
  return deflated ? Inflated(text) : text;
}

}  // namespace

PhotoFacts PngFactsOf(const std::string& head) {
  PhotoFacts facts;
  if (head.compare(0, kPngSignature.size(), kPngSignature) != 0) return facts;
  facts.format = PhotoFormat::kPng;
  // IHDR comes first, its width and height first in it.
  if (head.size() >= 24 && head.compare(12, 4, "IHDR") == 0) {
    facts.width = static_cast<int>(std::min<uint32_t>(FourAt(head, 16), INT32_MAX));
    facts.height = static_cast<int>(std::min<uint32_t>(FourAt(head, 20), INT32_MAX));
  }
  std::string profile;
  bool sRGB = false;
  for (size_t at = kPngSignature.size(); at + 8 <= head.size();) {
    size_t length = FourAt(head, at);
    std::string type = head.substr(at + 4, 4);
    if (type == "IDAT" || type == "IEND") break;
    // Its data and CRC beyond head: what is read so far is all there is.
    if (head.size() - at < 12 || length > head.size() - at - 12) break;
    if (type == "eXIf" && facts.exif.empty()) {
      facts.exif = std::string(kExifHeader) + head.substr(at + 8, length);
    }
    if (type == "iTXt" && facts.xmp.empty()) facts.xmp = XmpOfText(head.substr(at + 8, length));
    if (type == "sRGB") sRGB = true;
    if (type == "iCCP" && profile.empty() && !sRGB) {
      std::string data = head.substr(at + 8, length);
      size_t name_end = data.find('\0');
      // A name of 1 to 79 bytes, then method 0: zlib.
      if (name_end >= 1 && name_end <= 79 && name_end + 2 <= data.size() &&
          data[name_end + 1] == 0) {
        profile = Inflated(data.substr(name_end + 2));
      }
    }
    at += 12 + length;
  }
  if (!sRGB) facts.profile = profile;
  return facts;
}

bool IsHeif(const std::string& head) {
  if (head.size() < 16 || head.compare(4, 4, "ftyp") != 0) return false;
  // Past what was read, or less than the box's own header: a broken box.
  size_t size = FourAt(head, 0);
  if (size < 16 || size > head.size()) return false;
  static const char* const kBrands[] = {"heic", "heix", "heim", "heis",
                                        "hevc", "hevx", "mif1", "msf1"};
  // The major brand, the minor version, then the compatible brands.
  for (size_t at = 8; at + 4 <= size; at += at == 8 ? 8 : 4) {
    for (const char* brand : kBrands) {
      if (head.compare(at, 4, brand) == 0) return true;
    }
  }
  return false;
}

bool IsTiff(const std::string& head) {
  return head.compare(0, 4, std::string("II*\0", 4)) == 0 ||
         head.compare(0, 4, std::string("MM\0*", 4)) == 0;
}

std::string ExifOfTiff(const std::string& head) { return std::string(kExifHeader) + head; }

bool IsRawHead(const std::string& head) {
  if (IsTiff(head)) return true;
  // As LibRaw tells them apart, by their first bytes.
  static const std::string kStarts[] = {
      "IIRO",
      "IIRS",
      "MMOR",                   // Olympus
      std::string("IIU\0", 4),  // Panasonic, Leica
      "FUJIFILM",
      std::string("\0MRM", 4),
      "FOVb",                                   // Fujifilm, Minolta, Sigma
      std::string("II\x1a\0\0\0HEAPCCDR", 14),  // Canon's CRW
  };
  for (const std::string& start : kStarts) {
    if (head.compare(0, start.size(), start) == 0) return true;
  }
  if (head.size() >= 12 && head.compare(4, 8, "ftypcrx ") == 0) return true;  // Canon's CR3
  // Phase One's IIQ: its own header, somewhere in the first bytes.
  const std::string first = head.substr(0, 32);
  return first.find("IIII") != std::string::npos || first.find("MMMM") != std::string::npos;
}

bool IsPreviewTurned(Size preview, Size stored) {
  return (preview.width > preview.height && stored.width < stored.height) ||
         (preview.width < preview.height && stored.width > stored.height);
}

PhotoFacts PhotoFactsOf(const std::string& head) {
  PhotoFacts facts = PngFactsOf(head);
  if (facts.format != PhotoFormat::kOther) return facts;
  if (IsHeif(head)) {
    facts.format = PhotoFormat::kHeif;
    return facts;
  }
  // A JPEG's first bytes may hold anything after its SOI.
  if (head.compare(0, 2, "\xff\xd8") != 0 && IsRawHead(head)) {
    facts.format = PhotoFormat::kRaw;
    return facts;
  }
  return JpegFactsOf(head);
}

namespace {

// The one SHORT of tag in IFD0 of exif, read by libexif; none when there
// is none or it is another kind of entry.
std::optional<int> ShortOf(const std::string& exif, ExifTag tag) {
  ExifData* data = exif_data_new();
  if (data == nullptr) return std::nullopt;
  // As the photo says, nothing added: the EXIF standard's defaults would
  // make an Orientation where there is none. libexif has no name for
  // Windows' Rating.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(data, reinterpret_cast<const unsigned char*>(exif.data()),
                      static_cast<unsigned int>(exif.size()));
  std::optional<int> value;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
  if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components == 1 &&
      entry->size >= 2) {
    value = exif_get_short(entry->data, exif_data_get_byte_order(data));
  }
  exif_data_unref(data);
  return value;
}

}  // namespace

int OrientationOf(const std::string& exif) {
  std::optional<int> value = ShortOf(exif, EXIF_TAG_ORIENTATION);
  return value && *value >= 1 && *value <= 8 ? *value : 1;
}

int ExifRatingOf(const std::string& exif) {
  if (exif.empty()) return 0;
  constexpr auto kRating = static_cast<ExifTag>(0x4746);
  std::optional<int> value = ShortOf(exif, kRating);
  if (!value) return 0;
  // A SHORT is unsigned: Windows writes a rejection as 0xFFFF.
  return *value > 0x7FFF ? -1 : std::min(*value, 5);
}
