// What of a photo's XMP and IPTC its copy's XMP carries: what people wrote
// of it (titles, captions, keywords, ratings, labels, creator and rights,
// the people in it), never where unless asked, nor a second turn, nor an
// editor's history and settings.
#ifndef WEBPMIRROR_XMP_COPY_H_
#define WEBPMIRROR_XMP_COPY_H_

#include <string>

#include "exif_copy.h"
#include "photo.h"

// Whether a copy made with choice keeps the top-level property of the XMP
// namespace space: a table of what is kept, not a list of what goes, for
// an unknown namespace may say where. The location only with kWithLocation;
// nothing with kNone; never XMP's copies of EXIF fields, face regions
// (they would have to be turned and scaled with the picture), histories
// or edit settings. The names of the people whose faces the regions mark
// go into the copy's PersonInImage, where the photo names none there.
bool KeepsProperty(const std::string& space, const std::string& property, ExifChoice choice);

// What a photo holds that describes it, as stored.
struct Description {
  std::string xmp;        // its XMP packet
  std::string photoshop;  // its Photoshop image resources, where IPTC-IIM lives
  std::string sidecar;    // its sidecar's XMP, which wins over both
};

// How large an XMP packet is read at most: editors let a photo's history
// grow to megabytes, but not to this.
const size_t kMostXmpBytes = size_t{16} << 20;

// The copy's XMP packet, made by Exiv2 from what of description KeepsProperty
// keeps: IPTC by IPTC's own mapping to XMP, the photo's XMP over it, its
// sidecar's over both, a property each. "" when nothing is kept. A packet
// that cannot be read (broken XML, larger than kMostXmpBytes) is left out,
// *problem saying which; "" when none was.
std::string CopyXmp(const Description& description, ExifChoice choice, std::string* problem);

// A photo's rating as galleries show it: its sidecar's xmp:Rating, else
// its XMP's, else exif's Rating (EXIF's "Exif\0\0" block); 0 for
// unrated, -1 for rejected (any rating below 0), else 1 to 5.
int RatingOf(const Description& description, const std::string& exif);

#endif  // WEBPMIRROR_XMP_COPY_H_
