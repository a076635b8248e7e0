// What one copy is to be, decided once before its encoder is started: the
// photo's facts read, its plan made, what of its metadata goes. The encoder
// does what the order says, and reads nothing of the photo but the
// picture or the file it is handed.
#ifndef WEBPMIRROR_ORDER_H_
#define WEBPMIRROR_ORDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "copy_size.h"
#include "exif_copy.h"
#include "files.h"
#include "finish.h"
#include "plan.h"
#include "xmp_copy.h"

// A copy as the walk asks for it.
struct CopyRequest {
  std::string photo;    // its path
  std::string copy;     // its copy's
  std::string sidecar;  // its XMP sidecar's, "" for none
  int quality = 0;
  int max_side = 0;  // 0: none asked
  ExifChoice metadata = ExifChoice::kWithoutLocation;
};

struct CopyOrder {
  std::string photo;
  std::string copy;
  int quality = 0;
  PhotoPlan plan;  // how its encoder reads the photo, and the copy's size
  // The encoder's arguments that have it read the photo as stored, as the
  // plan says: for a photo that is no picture, or whose picture fails.
  std::vector<std::string> as_stored;
  // What a copy of the photo as stored carries, where it is no picture.
  CopyMetadata stored_metadata;
  // For a picture, what its copy's metadata is made of, with what the
  // picture finds of its own (a HEIF's EXIF).
  ExifChoice metadata = ExifChoice::kWithoutLocation;
  std::string exif;
  Description description;        // its XMP and IPTC, and its sidecar's XMP
  platform::FileVersion version;  // the photo as it was before anything read it
  int64_t modified = 0;           // the copy's time: the later of the photo's and its sidecar's
};

// The order of the copy asked for: the photo's version read first, so that
// a photo changed since is newer than its copy, then its sidecar's, its
// facts and its plan. A sidecar's XMP is read only where metadata goes.
// Says what the copy of a photo as stored will be where nobody asked for
// it, and what of its metadata cannot be read.
CopyOrder OrderCopy(const CopyRequest& request);

// The XMP of photo's copy; a packet that cannot be read is named, so that
// the user may mend it, and the copy is made without it.
std::string MetadataXmp(const std::string& photo, const Description& description,
                        ExifChoice choice);

// A photo whose copy is smaller than it only because a WebP file cannot be
// as large is said to be, since nobody asked for it.
void NoteScaled(const std::string& photo, Size stored, Size copy, int max_side);

#endif  // WEBPMIRROR_ORDER_H_
