// Finishing a copy. Its encoder writes a part file beside the copy's name;
// once the encoder has ended and its output is whole, the photo's EXIF
// goes in, the photo's modification time on it, and it moves to the
// copy's name all at once. A file at a copy's name is thus always a
// finished copy: an interrupt, a full disk or a killed run leave at most
// a part file, which the next run over that folder deletes.
#ifndef WEBPMIRROR_FINISH_H_
#define WEBPMIRROR_FINISH_H_

#include <cstdint>
#include <string>

#include "files.h"

// The part file of this process's number-th copy, at copy:
// ".{name}.{process}.{number}.part" in its folder, hidden, the name cut
// short so that the whole fits a file name's 255 bytes.
std::string PartPath(const std::string& copy, int number);

// Whether name is a part file of some run's, as PartPath makes them.
bool IsPartName(const std::string& name);

// Deletes the part files in folder that runs which have ended left; those
// of a run still going are left alone.
void RemoveLeftParts(const std::string& folder);

// What a copy carries of its photo, as WebP's chunks hold it: "" for none.
struct CopyMetadata {
  std::string exif;  // its EXIF chunk: TIFF, from its byte order on
  std::string xmp;   // its XMP chunk: an XMP packet
};

// The WebP file webp with metadata in its EXIF and XMP chunks, put in by
// libwebpmux (which keeps its header and its other chunks in step); "" with
// *error set when libwebp does not read webp as a WebP file.
std::string WithMetadata(const std::string& webp, const CopyMetadata& metadata, std::string* error);

// Finishes the copy of *size bytes that an encoder wrote into part: with
// metadata (none: as it is), dated modified, on the disk, moved to copy;
// *size is then the finished copy's. "" when it is done, else why not; the
// part is then still held, to be deleted.
std::string FinishCopy(platform::HeldFile* part, uint64_t* size, const CopyMetadata& metadata,
                       int64_t modified, const std::string& copy);

#endif  // WEBPMIRROR_FINISH_H_
