// What of a photo's EXIF its copy carries: when it was taken, with what
// and how, never where unless asked, nor what would turn it a second time
// or name its owner.
#ifndef WEBPMIRROR_EXIF_COPY_H_
#define WEBPMIRROR_EXIF_COPY_H_

#include <cstdint>
#include <string>

#include "copy_size.h"

enum class ExifChoice {
  kWithoutLocation,  // the default
  kWithLocation,     // --keep-location: the GPS IFD too
  kNone,             // --strip: as copies were made before they carried any
};

// Which part of an EXIF block a tag is in, as libexif numbers them.
enum class ExifPart { kIfd0, kIfd1, kExif, kGps, kInteroperability };

// Whether a copy made with choice keeps the tag of part: the GPS IFD only
// with the location, never IFD1 (the thumbnail), the Orientation (the copy
// stands as shown), the MakerNote, serial numbers, the owner's name, or
// XMP (which can hold the location again); the copy's own size is put in
// its place.
bool KeepsTag(ExifPart part, uint16_t tag, ExifChoice choice);

// The EXIF of a copy of size, as WebP's EXIF chunk holds it (TIFF, from its
// byte order on), made by libexif of the photo's exif ("Exif\0\0", then
// TIFF) by KeepsTag. "" for kNone, for a photo without EXIF, and for one
// whose EXIF libexif finds broken: offsets out of the block, a loop of
// IFDs, counts past its end.
std::string CopyExif(const std::string& exif, ExifChoice choice, Size size);

// What LibRaw reads of a raw's EXIF, which it parses itself: its TIFF
// IFDs, a CR3's metadata boxes, a maker's own blocks.
struct CameraFacts {
  std::string make, model, lens_make, lens, artist, description;
  std::string taken;  // as EXIF writes a time: "2024:05:01 14:03:22"; "" unknown
  // Seconds, the f-number, millimetres, ISO: 0 unknown.
  double exposure = 0, f_number = 0, focal_length = 0, iso = 0;
  // Where, as its GPS IFD says: degrees, minutes and seconds north ('N')
  // or south ('S'), east ('E') or west ('W'); metres above the sea, or
  // below it.
  bool located = false;
  double latitude[3] = {}, longitude[3] = {}, altitude = 0;
  char latitude_ref = 0, longitude_ref = 0;
  bool below_sea = false;
};

// The EXIF block of a photo ("Exif\0\0", then TIFF) that says what camera
// says, made by libexif, its location in the GPS IFD: "" where it says
// nothing.
std::string ExifOfCamera(const CameraFacts& camera);

// The EXIF of a copy as a photo's block: "Exif\0\0" before it.
std::string AsPhotoExif(const std::string& tiff);

#endif  // WEBPMIRROR_EXIF_COPY_H_
