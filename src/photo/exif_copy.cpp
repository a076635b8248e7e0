#include "exif_copy.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kExifHeader[] = "Exif\0\0";
constexpr size_t kExifHeaderSize = 6;

// Tags no copy keeps, in whichever IFD they are found.
const uint16_t kNeverKept[] = {
    EXIF_TAG_ORIENTATION,         // the copy stands as shown: a viewer would turn it again
    EXIF_TAG_XML_PACKET,          // XMP, which can say where again
    EXIF_TAG_MAKER_NOTE,          // the maker's own, serial numbers among them
    EXIF_TAG_CAMERA_OWNER_NAME,   // who took it
    EXIF_TAG_BODY_SERIAL_NUMBER,  // which camera and lens, to the piece
    EXIF_TAG_LENS_SERIAL_NUMBER,
    0xc62f,                      // CameraSerialNumber, DNG's
    EXIF_TAG_PIXEL_X_DIMENSION,  // the photo's size: the copy's is put in
    EXIF_TAG_PIXEL_Y_DIMENSION,
};

ExifPart PartOf(int ifd) {
  switch (ifd) {
    case EXIF_IFD_0:
      return ExifPart::kIfd0;
    case EXIF_IFD_1:
      return ExifPart::kIfd1;
    case EXIF_IFD_GPS:
      return ExifPart::kGps;
    case EXIF_IFD_INTEROPERABILITY:
      return ExifPart::kInteroperability;
    default:
      return ExifPart::kExif;
  }
}

struct DataUnref {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

void AddLong(ExifData* data, ExifTag tag, uint32_t value) {
  ExifEntry* entry = exif_entry_new();
  if (entry == nullptr) return;
  // Freed by libexif's default allocator, which is the C library's.
  entry->data = static_cast<unsigned char*>(std::calloc(1, 4));
  if (entry->data != nullptr) {
    entry->tag = tag;
    entry->format = EXIF_FORMAT_LONG;
    entry->components = 1;
    entry->size = 4;
    exif_set_long(entry->data, exif_data_get_byte_order(data), value);
    exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], entry);
  }
  exif_entry_unref(entry);
}

// Adds an entry of components values of format, from bytes, to ifd of data.
void AddEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned components,
              const std::string& bytes) {
  ExifEntry* entry = exif_entry_new();
  if (entry == nullptr) return;
  entry->data = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (entry->data != nullptr) {
    std::memcpy(entry->data, bytes.data(), bytes.size());
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = static_cast<unsigned int>(bytes.size());
    exif_content_add_entry(data->ifd[ifd], entry);
  }
  exif_entry_unref(entry);
}

void AddText(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
  if (text.empty()) return;
  std::string ascii = text + '\0';
  AddEntry(data, ifd, tag, EXIF_FORMAT_ASCII, static_cast<unsigned>(ascii.size()), ascii);
}

// value as the rational numerator / denominator; for a time under a
// second, 1 / the nearest whole denominator, as cameras write them.
void AddRational(ExifData* data, ExifTag tag, double value, uint32_t denominator) {
  if (!(value > 0) || value > 1e6) return;
  ExifRational rational{static_cast<uint32_t>(std::lround(value * denominator)), denominator};
  if (tag == EXIF_TAG_EXPOSURE_TIME && value < 1) {
    rational = {1, static_cast<uint32_t>(std::lround(1 / value))};
  }
  std::string bytes(8, '\0');
  exif_set_rational(reinterpret_cast<unsigned char*>(bytes.data()), exif_data_get_byte_order(data),
                    rational);
  AddEntry(data, EXIF_IFD_EXIF, tag, EXIF_FORMAT_RATIONAL, 1, bytes);
}

// values as rationals of denominator in the GPS IFD of data.
void AddGpsRationals(ExifData* data, ExifTag tag, const double* values, size_t count,
                     uint32_t denominator) {
  std::string bytes(8 * count, '\0');
  for (size_t i = 0; i < count; ++i) {
    if (!(values[i] >= 0) || values[i] > 1e6) return;
    exif_set_rational(reinterpret_cast<unsigned char*>(bytes.data()) + 8 * i,
                      exif_data_get_byte_order(data),
                      {static_cast<uint32_t>(std::lround(values[i] * denominator)), denominator});
  }
  AddEntry(data, EXIF_IFD_GPS, tag, EXIF_FORMAT_RATIONAL, static_cast<unsigned>(count), bytes);
}

// The GPS IFD of where camera says it was, as cameras write it.
void AddLocation(ExifData* data, const CameraFacts& camera) {
  const bool north_south = camera.latitude_ref == 'N' || camera.latitude_ref == 'S';
  const bool east_west = camera.longitude_ref == 'E' || camera.longitude_ref == 'W';
  if (!camera.located || !north_south || !east_west) return;
  AddEntry(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_VERSION_ID), EXIF_FORMAT_BYTE, 4,
           std::string("\2\2\0\0", 4));
  AddText(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF),
          std::string(1, camera.latitude_ref));
  AddGpsRationals(data, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), camera.latitude, 3, 10000);
  AddText(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF),
          std::string(1, camera.longitude_ref));
  AddGpsRationals(data, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE), camera.longitude, 3, 10000);
  if (camera.altitude > 0) {
    AddEntry(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE_REF), EXIF_FORMAT_BYTE,
             1, std::string(1, camera.below_sea ? '\1' : '\0'));
    AddGpsRationals(data, static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE), &camera.altitude, 1, 100);
  }
}

// Takes out of data what choice does not keep; whether anything is left.
bool KeepOnly(ExifData* data, ExifChoice choice) {
  bool kept = false;
  for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
    ExifContent* content = data->ifd[ifd];
    std::vector<ExifEntry*> dropped;
    for (unsigned int i = 0; i < content->count; ++i) {
      if (!KeepsTag(PartOf(ifd), content->entries[i]->tag, choice)) {
        dropped.push_back(content->entries[i]);
      }
    }
    kept = kept || content->count > dropped.size();
    for (ExifEntry* entry : dropped) exif_content_remove_entry(content, entry);
  }
  // The thumbnail IFD1 points to.
  std::free(data->data);
  data->data = nullptr;
  data->size = 0;
  return kept;
}

}  // namespace

bool KeepsTag(ExifPart part, uint16_t tag, ExifChoice choice) {
  if (choice == ExifChoice::kNone || part == ExifPart::kIfd1) return false;
  if (part == ExifPart::kGps) return choice == ExifChoice::kWithLocation;
  return std::find(std::begin(kNeverKept), std::end(kNeverKept), tag) == std::end(kNeverKept);
}

std::string CopyExif(const std::string& exif, ExifChoice choice, Size size) {
  if (choice == ExifChoice::kNone || exif.size() <= kExifHeaderSize) return "";
  std::unique_ptr<ExifData, DataUnref> data(exif_data_new());
  if (!data) return "";
  // As the photo says, nothing added or mended. Of a broken block libexif
  // loads each entry that lies whole inside it and skips the others (an
  // offset or a count past its end, a thumbnail of no bytes): those are
  // kept, by the same rule.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(exif.data()),
                      static_cast<unsigned int>(std::min<size_t>(exif.size(), UINT32_MAX)));
  if (!KeepOnly(data.get(), choice)) return "";
  AddLong(data.get(), EXIF_TAG_PIXEL_X_DIMENSION, static_cast<uint32_t>(size.width));
  AddLong(data.get(), EXIF_TAG_PIXEL_Y_DIMENSION, static_cast<uint32_t>(size.height));
  unsigned char* saved = nullptr;
  unsigned int saved_size = 0;
  exif_data_save_data(data.get(), &saved, &saved_size);
  std::string tiff;
  if (saved != nullptr && saved_size > kExifHeaderSize &&
      std::memcmp(saved, kExifHeader, kExifHeaderSize) == 0) {
    tiff.assign(reinterpret_cast<char*>(saved) + kExifHeaderSize, saved_size - kExifHeaderSize);
  }
  std::free(saved);
  return tiff;
}

std::string ExifOfCamera(const CameraFacts& camera) {
  std::unique_ptr<ExifData, DataUnref> data(exif_data_new());
  if (!data) return "";
  exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
  AddText(data.get(), EXIF_IFD_0, EXIF_TAG_MAKE, camera.make);
  AddText(data.get(), EXIF_IFD_0, EXIF_TAG_MODEL, camera.model);
  AddText(data.get(), EXIF_IFD_0, EXIF_TAG_ARTIST, camera.artist);
  AddText(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION, camera.description);
  AddText(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME, camera.taken);
  AddText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, camera.taken);
  AddText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, camera.lens_make);
  AddText(data.get(), EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, camera.lens);
  AddRational(data.get(), EXIF_TAG_EXPOSURE_TIME, camera.exposure, 10);
  AddRational(data.get(), EXIF_TAG_FNUMBER, camera.f_number, 10);
  AddRational(data.get(), EXIF_TAG_FOCAL_LENGTH, camera.focal_length, 10);
  if (camera.iso >= 1 && camera.iso <= 65535) {
    std::string bytes(2, '\0');
    exif_set_short(reinterpret_cast<unsigned char*>(bytes.data()), EXIF_BYTE_ORDER_INTEL,
                   static_cast<ExifShort>(std::lround(camera.iso)));
    AddEntry(data.get(), EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, EXIF_FORMAT_SHORT, 1, bytes);
  }
  AddLocation(data.get(), camera);
  bool any = false;
  for (ExifContent* content : data->ifd) any = any || content->count > 0;
  if (!any) return "";
  unsigned char* saved = nullptr;
  unsigned int saved_size = 0;
  exif_data_save_data(data.get(), &saved, &saved_size);
  std::string exif =
      saved != nullptr ? std::string(reinterpret_cast<char*>(saved), saved_size) : "";
  std::free(saved);
  return exif;
}

std::string AsPhotoExif(const std::string& tiff) {
  return std::string(kExifHeader, kExifHeaderSize) + tiff;
}
