// libFuzzer: the reader of a photo's first bytes, a JPEG's segments and
// the EXIF that libexif reads from them among them, and what of that EXIF
// a copy keeps; and the same bytes as an EXIF block of their own. The XMP,
// IPTC and sidecar readers too: what the bytes hold of them, and the bytes
// as a sidecar's packet.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exif_copy.h"
#include "photo.h"
#include "xmp_copy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  PhotoFacts facts = PhotoFactsOf(bytes);
  CopyExif(facts.exif, ExifChoice::kWithLocation, Size{640, 480});
  CopyExif(AsPhotoExif(bytes), ExifChoice::kWithoutLocation, Size{1, 1});
  const Description description{facts.xmp, facts.photoshop, bytes};
  std::string problem;
  CopyXmp(description, ExifChoice::kWithLocation, &problem);
  CopyXmp({"", bytes, ""}, ExifChoice::kWithoutLocation, &problem);
  RatingOf(description, facts.exif);
  return 0;
}
