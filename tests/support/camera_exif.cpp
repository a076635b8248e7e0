/*
 * Builds an EXIF block in memory with libexif, and reads such blocks back as a set of tags or as
 * the text of one tag. The small writers turn text and numbers into bytes for Add, which puts an
 * entry into one IFD; CameraTiff saves the filled ExifData and cuts off the leading header. Loaded
 * puts that header back where it is missing, so both readers take CameraTiff's result as it is.
 * Each ExifData is released by the function that fills or reads it, after the results are copied
 * out.
 */
#include "camera_exif.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

namespace {

// Its uses give the length 6, four letters and two zeros: strlen would stop at 4, and sizeof would
// count the literal's own end too.
const char kHeader[] = "Exif\0\0";

ExifEntry* Add(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, const void* bytes,
               unsigned int size) {
  ExifEntry* entry = exif_entry_new();
  entry->tag = tag;
  entry->format = format;
  entry->size = size;
  // A count of values, not bytes: the 24 bytes of a latitude are 24 / 8 = 3 rationals.
  entry->components = size / exif_format_get_size(format);
  // From malloc, as libexif frees an entry's data itself, with free by default; the caller's bytes
  // may be on its stack.
  entry->data = static_cast<unsigned char*>(std::malloc(size));
  std::memcpy(entry->data, bytes, size);
  exif_content_add_entry(data->ifd[ifd], entry);
  // The IFD holds its own reference, so this gives up ours; the returned pointer is good while
  // data lives.
  exif_entry_unref(entry);
  return entry;
}

void Text(ExifData* data, ExifIfd ifd, ExifTag tag, const std::string& text) {
  // EXIF text counts its closing zero: "N" is stored as 2 bytes.
  Add(data, ifd, tag, EXIF_FORMAT_ASCII, text.c_str(), static_cast<unsigned int>(text.size() + 1));
}

void Short(ExifData* data, ExifIfd ifd, ExifTag tag, uint16_t value) {
  unsigned char bytes[2];
  // The byte order must be the one CameraTiff sets for the whole block, or readers would see the
  // value's bytes swapped.
  exif_set_short(bytes, EXIF_BYTE_ORDER_INTEL, value);
  Add(data, ifd, tag, EXIF_FORMAT_SHORT, bytes, 2);
}

void Long(ExifData* data, ExifIfd ifd, ExifTag tag, uint32_t value) {
  unsigned char bytes[4];
  exif_set_long(bytes, EXIF_BYTE_ORDER_INTEL, value);
  Add(data, ifd, tag, EXIF_FORMAT_LONG, bytes, 4);
}

void Rational(ExifData* data, ExifIfd ifd, ExifTag tag, uint32_t numerator, uint32_t denominator) {
  unsigned char bytes[8];
  exif_set_rational(bytes, EXIF_BYTE_ORDER_INTEL, ExifRational{numerator, denominator});
  Add(data, ifd, tag, EXIF_FORMAT_RATIONAL, bytes, 8);
}

ExifData* Loaded(const std::string& exif) {
  // Input shorter than six bytes cannot match, so it gets the header too.
  std::string block =
      exif.compare(0, 6, std::string(kHeader, 6)) == 0 ? exif : std::string(kHeader, 6) + exif;
  ExifData* data = exif_data_new();
  // Set before loading: with this option, on by default, libexif adds and removes tags after a
  // load, and the readers would not see the block's own.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data, reinterpret_cast<const unsigned char*>(block.data()),
                      static_cast<unsigned int>(block.size()));
  return data;
}

}  // namespace

std::string CameraTiff() {
  ExifData* data = exif_data_new();
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // Comes before the first entry: libexif converts the entries already there when the order
  // changes, and would swap bytes written as Intel.
  exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
  Text(data, EXIF_IFD_0, EXIF_TAG_MAKE, "Canon");
  Text(data, EXIF_IFD_0, EXIF_TAG_MODEL, "Canon EOS R6");
  Text(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME, "2024:07:14 18:30:05");
  Short(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, 6);
  const std::string xmp = "<x:xmpmeta><exif:GPSLatitude>48,51.4N</exif:GPSLatitude></x:xmpmeta>";
  // Not through Text, which would add a closing zero to the packet and call it ASCII.
  Add(data, EXIF_IFD_0, EXIF_TAG_XML_PACKET, EXIF_FORMAT_BYTE, xmp.data(),
      static_cast<unsigned int>(xmp.size()));
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:07:14 18:30:05");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED, "2024:07:14 18:30:05");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, "+02:00");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, "42");
  Rational(data, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, 1, 250);
  Rational(data, EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, 28, 10);
  Short(data, EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, 400);
  Rational(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, 50, 1);
  Short(data, EXIF_IFD_EXIF, EXIF_TAG_FLASH, 16);
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, "Canon");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, "RF50mm F1.8 STM");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_BODY_SERIAL_NUMBER, "012345678901");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_LENS_SERIAL_NUMBER, "9876543210");
  Text(data, EXIF_IFD_EXIF, EXIF_TAG_CAMERA_OWNER_NAME, "Ann Example");
  const std::string maker_note(64, 'm');
  Add(data, EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE, EXIF_FORMAT_UNDEFINED, maker_note.data(),
      static_cast<unsigned int>(maker_note.size()));
  Long(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, 4000);
  Long(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, 3000);
  const unsigned char latitude[24] = {48, 0, 0, 0, 1,  0, 0, 0, 51, 0, 0, 0,
                                      1,  0, 0, 0, 24, 0, 0, 0, 1,  0, 0, 0};
  // libexif defines the GPS tags as plain numbers outside ExifTag, hence the cast; the IFD tells
  // them from other tags of the same number.
  Add(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE), EXIF_FORMAT_RATIONAL,
      latitude, sizeof latitude);
  Text(data, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF), "N");
  Short(data, EXIF_IFD_1, EXIF_TAG_COMPRESSION, 6);
  static const unsigned char thumbnail[] = {0xFF, 0xD8, 0xFF, 0xD9};
  // Released with data by exif_data_unref, so it cannot point at the static array.
  data->data = static_cast<unsigned char*>(std::malloc(sizeof thumbnail));
  std::memcpy(data->data, thumbnail, sizeof thumbnail);
  data->size = sizeof thumbnail;
  unsigned char* saved = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &saved, &size);
  // libexif saves the six header bytes first; without them the block starts at the TIFF byte
  // order.
  std::string tiff(reinterpret_cast<char*>(saved) + 6, size - 6);
  std::free(saved);
  exif_data_unref(data);
  return tiff;
}

std::set<TagAt> TagsOf(const std::string& exif) {
  ExifData* data = Loaded(exif);
  std::set<TagAt> tags;
  for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
    for (unsigned int i = 0; i < data->ifd[ifd]->count; ++i) {
      tags.insert({ifd, data->ifd[ifd]->entries[i]->tag});
    }
  }
  // libexif keeps a thumbnail in data->data and not among the entries, so the loop above cannot
  // find it.
  if (data->size > 0) tags.insert({EXIF_IFD_1, 0x0201});  // the thumbnail itself
  exif_data_unref(data);
  return tags;
}

std::string TagText(const std::string& exif, int ifd, uint16_t tag) {
  ExifData* data = Loaded(exif);
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
  // Stays empty when the tag is not there; a longer value is cut to 255 characters and the closing
  // zero.
  char text[256] = "";
  if (entry != nullptr) exif_entry_get_value(entry, text, sizeof text);
  exif_data_unref(data);
  return text;
}
