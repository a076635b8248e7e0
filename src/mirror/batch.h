// The pieces of the batch run: names, listings and their scratch files.
#ifndef WEBPMIRROR_BATCH_H_
#define WEBPMIRROR_BATCH_H_

#include <istream>
#include <string>
#include <unordered_set>
#include <vector>

#include "files.h"
#include "photo_names.h"

// A name's suffix runs from its first "." to its end; its stem is what comes
// before that "." (the whole name when it has none).
std::string SuffixOf(const std::string& name);
std::string StemOf(const std::string& name);

// Which names of a subfolder are photos to convert.
enum class NameRule {
  kExact,      // a suffix of exactly ".png" or ".jpg"
  kAllPhotos,  // a last suffix of .jpg, .jpeg, .png, .heic, .heif, .hif or a raw's, in any case
};

// Whether a name's last suffix is a JPEG's, in any case: .jpg or .jpeg.
bool IsJpegName(const std::string& name);

// Whether a name of a subfolder is converted by rule.
bool IsConverted(const std::string& name, NameRule rule);

// Whether a name of a subfolder that the exact rule leaves out is a
// photo's all the same: its suffix is ".png" or ".jpg" in another case
// (".PNG", ".Jpg"), or ".jpeg", ".heic", ".heif", ".hif" or a raw's in any
// case.
bool IsNearMiss(const std::string& name);

// 1 for a folder, 0 for anything else that exists, -1 when the status could
// not be read.
int isdir(const platform::PathStatus& status);

// The number of lines in text; a last line without a line feed counts.
int CountLines(const std::string& text);

// Reads one line of a scratch list, without its line feed or carriage return.
bool ReadLine(std::istream& in, std::string* line);

struct Listing {
  bool complete = false;              // every entry of the folder is in it
  bool written = false;               // false when the scratch file could not be written
  std::string text;                   // one name a line; the scratch file as read back
  std::vector<std::string> problems;  // one report each
  // The names that the listing itself says are folders, no link among them.
  std::unordered_set<std::string> folders;
};

// Writes the sorted entry names of folder into the scratch file, and reads
// them back from it, so that the list is this run's own even when another
// run shares the working directory. The scratch file is emptied even when
// the folder cannot be listed. A name that would not read back as itself
// is left out: one with a line break, or one the code page changed.
Listing WriteListing(const platform::OpenFolder& folder, platform::ScratchFile* scratch);

// The same list and problems, kept in memory: nothing is written.
Listing ListingOf(const platform::OpenFolder& folder);

#endif  // WEBPMIRROR_BATCH_H_
