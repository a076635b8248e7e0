#include "raw_fixture.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct JpegSides {
  int width = 0, height = 0;
};

JpegSides JpegSize(const std::string& jpeg) {
  JpegSides sides;
  tjhandle decoder = tjInitDecompress();
  int subsampling = 0, colours = 0;
  tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()),
                      static_cast<unsigned long>(jpeg.size()), &sides.width, &sides.height,
                      &subsampling, &colours);
  tjDestroy(decoder);
  return sides;
}

std::string Two(uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)};
}
std::string Four(uint32_t n) { return Two(n & 0xFFFF) + Two(n >> 16); }

// A TIFF entry: its tag, type, count and the bytes of its values.
struct Entry {
  uint16_t tag, type;
  uint32_t count;
  std::string values;
};

Entry Shorts(uint16_t tag, const std::vector<uint32_t>& values) {
  std::string bytes;
  for (uint32_t value : values) bytes += Two(value);
  return {tag, 3, static_cast<uint32_t>(values.size()), bytes};
}
Entry Long(uint16_t tag, uint32_t value) { return {tag, 4, 1, Four(value)}; }
Entry Text(uint16_t tag, const std::string& text) {
  return {tag, 2, static_cast<uint32_t>(text.size() + 1), text + '\0'};
}
Entry Bytes(uint16_t tag, const std::string& bytes) {
  return {tag, 1, static_cast<uint32_t>(bytes.size()), bytes};
}
// Rationals, signed (type 10) or not (5), of numerators over denominator.
Entry Rationals(uint16_t tag, uint16_t type, const std::vector<int32_t>& numerators,
                uint32_t denominator) {
  std::string bytes;
  for (int32_t n : numerators) bytes += Four(static_cast<uint32_t>(n)) + Four(denominator);
  return {tag, type, static_cast<uint32_t>(numerators.size()), bytes};
}

// Appends an IFD of entries to file, its values after it, and next, the
// offset of the IFD after it (0: none); its offset.
uint32_t AppendIfd(std::string* file, std::vector<Entry> entries, uint32_t next = 0) {
  if (file->size() % 2 != 0) *file += '\0';
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  const auto at = static_cast<uint32_t>(file->size());
  uint32_t values_at = at + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  std::string head = Two(static_cast<uint32_t>(entries.size())), values;
  for (const Entry& entry : entries) {
    head += Two(entry.tag) + Two(entry.type) + Four(entry.count);
    if (entry.values.size() <= 4) {
      head += entry.values + std::string(4 - entry.values.size(), '\0');
      continue;
    }
    head += Four(values_at + static_cast<uint32_t>(values.size()));
    values += entry.values;
    if (values.size() % 2 != 0) values += '\0';
  }
  *file += head + Four(next) + values;
  return at;
}

// The raw data of shape: the sensor's samples, 16 bits each, in the RGGB
// mosaic, or its colours in a JPEG tile.
std::string RawBytes(const DngShape& shape) {
  if (shape.data == RawData::kLossyJpeg) return MakeJpeg(shape.width, shape.height, shape.colour);
  if (shape.data == RawData::kBrokenJpeg) return "\xFF\xD8" + std::string(512, '\x55');
  std::string samples;
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      Rgb colour = shape.colour(x, y);
      int level =
          y % 2 == 0 ? (x % 2 == 0 ? colour.r : colour.g) : (x % 2 == 0 ? colour.g : colour.b);
      samples += Two(static_cast<uint32_t>(level) * 257);
    }
  }
  return samples;
}

// The IFD entries of shape's raw data, of size bytes at offset at: a
// lossy DNG's tile holds "linear raw" colours, which LibRaw takes for
// sRGB's levels.
std::vector<Entry> RawIfd(const DngShape& shape, uint32_t at, uint32_t size) {
  std::vector<Entry> raw = {
      Long(254, 0),
      Long(256, static_cast<uint32_t>(shape.width)),
      Long(257, static_cast<uint32_t>(shape.height)),
      Shorts(284, {1}),
      Long(50717, 65535),  // WhiteLevel
  };
  if (shape.data == RawData::kMosaic || shape.data == RawData::kJpegXl) {
    const uint32_t compression = shape.data == RawData::kJpegXl ? 52546 : 1;
    raw.insert(raw.end(), {
                              Shorts(258, {16}), Shorts(259, {compression}),
                              Shorts(262, {32803}),  // a colour filter array
                              Long(273, at), Shorts(277, {1}),
                              Long(278, static_cast<uint32_t>(shape.height)), Long(279, size),
                              Shorts(33421, {2, 2}), Bytes(33422, std::string{0, 1, 1, 2}),  // RGGB
                          });
    return raw;
  }
  raw.insert(raw.end(), {
                            Shorts(258, {8, 8, 8}),
                            Shorts(259, {34892}),  // lossy JPEG
                            Shorts(262, {34892}),  // linear raw
                            Shorts(277, {3}),
                            Long(322, static_cast<uint32_t>(shape.width)),
                            Long(323, static_cast<uint32_t>(shape.height)),
                            Long(324, at),
                            Long(325, size),
                        });
  return raw;
}

// A JPEG preview's IFD: of jpeg, at offset at.
std::vector<Entry> PreviewIfd(const std::string& jpeg, uint32_t at) {
  const JpegSides sides = JpegSize(jpeg);
  return {
      Long(254, 1),  // a preview
      Long(256, static_cast<uint32_t>(sides.width)),
      Long(257, static_cast<uint32_t>(sides.height)),
      Shorts(258, {8, 8, 8}),
      Shorts(259, {7}),
      Shorts(262, {6}),
      Long(273, at),
      Shorts(277, {3}),
      Long(278, static_cast<uint32_t>(sides.height)),
      Long(279, static_cast<uint32_t>(jpeg.size())),
  };
}

const int kRgbThumbnailWidth = 16, kRgbThumbnailHeight = 12;

// The uncompressed RGB thumbnail of shape's colours, as Adobe's converter
// writes it in IFD0.
std::string RgbThumbnail(const DngShape& shape) {
  std::string rgb;
  for (int y = 0; y < kRgbThumbnailHeight; ++y) {
    for (int x = 0; x < kRgbThumbnailWidth; ++x) {
      const Rgb colour = shape.colour(x * shape.width / kRgbThumbnailWidth,
                                      y * shape.height / kRgbThumbnailHeight);
      rgb +=
          {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
    }
  }
  return rgb;
}

// That thumbnail's IFD, of its bytes at offset at.
std::vector<Entry> RgbThumbnailIfd(uint32_t at) {
  return {
      Long(254, 1),  // a preview
      Long(256, kRgbThumbnailWidth),
      Long(257, kRgbThumbnailHeight),
      Shorts(258, {8, 8, 8}),
      Shorts(259, {1}),
      Shorts(262, {2}),  // RGB
      Long(273, at),
      Shorts(277, {3}),
      Long(278, kRgbThumbnailHeight),
      Long(279, kRgbThumbnailWidth * kRgbThumbnailHeight * 3),
  };
}

// The header and IFDs of shape's DNG, its preview, thumbnail and raw data at
// the offsets given: the IFDs come first, as cameras write them.
std::string Header(const DngShape& shape, uint32_t preview_at, uint32_t thumbnail_at,
                   uint32_t data_at, uint32_t data_size) {
  std::string file = "II" + Two(42) + Four(0);

  std::vector<Entry> exif = {
      Rationals(33434, 5, {1}, 250),  // ExposureTime
      Rationals(33437, 5, {28}, 10),  // FNumber
      Shorts(34855, {400}),           // ISOSpeedRatings
      Text(36867, shape.taken),       // DateTimeOriginal
      Rationals(37386, 5, {50}, 1),   // FocalLength
  };
  if (shape.adobe_rgb) {
    // As cameras say it: ColorSpace "uncalibrated", interoperability "R03".
    uint32_t interop = AppendIfd(&file, {Text(1, "R03"), {2, 7, 4, "0100"}});
    exif.push_back(Shorts(40961, {0xFFFF}));
    exif.push_back(Long(40965, interop));
  } else {
    exif.push_back(Shorts(40961, {1}));
  }
  const uint32_t exif_at = AppendIfd(&file, exif);
  const uint32_t gps_at = shape.located
                              ? AppendIfd(&file, {{0, 1, 4, std::string{2, 2, 0, 0}},
                                                  Text(1, "N"),
                                                  Rationals(2, 5, {510000, 300000, 264000}, 10000),
                                                  Text(3, "W"),
                                                  Rationals(4, 5, {0, 70000, 390000}, 10000)})
                              : 0;

  std::vector<Entry> raw = RawIfd(shape, data_at, data_size);
  // The DNG's own tags: XYZ to the camera's colours is XYZ to linear
  // sRGB, so that the camera's colours are sRGB's; D65; white as it is.
  std::vector<Entry> dng = {
      Text(271, "Testmaker"),
      Text(272, "Raw One"),
      Shorts(274, {static_cast<uint32_t>(shape.orientation)}),
      Text(306, shape.taken),
      Long(34665, exif_at),
      Bytes(50706, std::string{1, 4, 0, 0}),
      Bytes(50707, std::string{1, 1, 0, 0}),
      Text(50708, "Testmaker Raw One"),
      Rationals(50721, 10, {32405, -15371, -4985, -9693, 18760, 416, 556, -2040, 10572}, 10000),
      Rationals(50728, 5, {1, 1, 1}, 1),
      Shorts(50778, {21}),
  };
  if (shape.located) dng.push_back(Long(34853, gps_at));
  if (!shape.xmp.empty()) dng.push_back(Bytes(700, shape.xmp));
  uint32_t ifd0 = 0;
  if (shape.as_adobe_writes) {
    std::vector<uint32_t> subifds = {AppendIfd(&file, raw)};
    if (!shape.preview.empty()) {
      subifds.push_back(AppendIfd(&file, PreviewIfd(shape.preview, preview_at)));
    }
    std::vector<Entry> first = RgbThumbnailIfd(thumbnail_at);
    std::string offsets;
    for (uint32_t at : subifds) offsets += Four(at);
    first.push_back({330, 4, static_cast<uint32_t>(subifds.size()), offsets});
    first.insert(first.end(), dng.begin(), dng.end());
    ifd0 = AppendIfd(&file, first);
  } else if (shape.preview.empty()) {
    raw.insert(raw.end(), dng.begin(), dng.end());
    ifd0 = AppendIfd(&file, raw);
  } else {
    const uint32_t raw_at = AppendIfd(&file, raw);
    const uint32_t ifd1 =
        shape.thumbnail.empty() ? 0 : AppendIfd(&file, PreviewIfd(shape.thumbnail, thumbnail_at));
    std::vector<Entry> first = PreviewIfd(shape.preview, preview_at);
    first.push_back(Long(330, raw_at));
    first.insert(first.end(), dng.begin(), dng.end());
    ifd0 = AppendIfd(&file, first, ifd1);
  }
  file.replace(4, 4, Four(ifd0));
  return file;
}

}  // namespace

std::string MakeDng(const DngShape& shape) {
  const std::string data = RawBytes(shape);
  const auto size = static_cast<uint32_t>(data.size());
  // Offsets change no IFD's size.
  auto even = [](size_t at) { return static_cast<uint32_t>((at + 1) / 2 * 2); };
  const uint32_t preview_at = even(Header(shape, 0, 0, 0, size).size());
  const std::string thumbnail = shape.as_adobe_writes ? RgbThumbnail(shape) : shape.thumbnail;
  const uint32_t thumbnail_at = even(preview_at + shape.preview.size());
  const uint32_t data_at = even(thumbnail_at + thumbnail.size());
  std::string file = Header(shape, preview_at, thumbnail_at, data_at, size);
  file.resize(preview_at, '\0');
  file += shape.preview;
  file.resize(thumbnail_at, '\0');
  file += thumbnail;
  file.resize(data_at, '\0');
  return file + data;
}
