/*
 * Sorts folder entries by name, level and file status into fates, and pairs names that meet in one
 * copy or sidecar. NeedsStatus must agree with FateOf, since it tells whether the status that
 * FateOf is given matters. JpegCopies and SidecarsAmong index a level's names once; SharesJpegCopy
 * and SidecarOf then look single names up in those indexes.
 */
#include "entries.h"

#include <algorithm>
#include <iterator>

#include "batch.h"

namespace {

// Kept in small letters, because the name is lowered before the comparison; an entry with a
// capital would never match.
const char* const kSystemFolders[] = {"@eadir",
                                      "@synoeastream",
                                      "#recycle",
                                      "#snapshot",
                                      ".@__thumb",
                                      "$recycle.bin",
                                      "system volume information"};

}  // namespace

bool IsSystemFolder(const std::string& name) {
  return std::find(std::begin(kSystemFolders), std::end(kSystemFolders), Lowered(name)) !=
         std::end(kSystemFolders);
}

Fate FateOf(const std::string& name, const platform::PathStatus& status, bool top_level,
            bool recursive, NameRule rule) {
  // Without recursive, a folder of the top level is walked as it always was.
  bool left_out = recursive && IsSystemFolder(name);
  if (top_level) {
    if (isdir(status) != 0) return left_out ? Fate::kLeftOut : Fate::kEnter;
    // Asked after the folder test, so a folder named like a sidecar is still entered.
    if (IsSidecarName(name)) return Fate::kLeftOut;
    return status.regular ? Fate::kConvert : Fate::kNotRegular;
  }
  // Comes before the name is judged, so that with recursive a folder called a.jpg is entered, not
  // sent to the encoder.
  if (recursive && status.folder) return left_out ? Fate::kLeftOut : Fate::kEnter;
  if (IsConverted(name, rule)) {
    // An entry gone since the listing, or a folder, fails in the encoder.
    bool encodable = !status.read || status.folder || status.regular;
    return encodable ? Fate::kConvert : Fate::kNotRegular;
  }
  return IsNearMiss(name) ? Fate::kNearMiss : Fate::kLeftOut;
}

bool NeedsStatus(const std::string& name, bool top_level, bool recursive, NameRule rule) {
  return top_level || recursive || IsConverted(name, rule);
}

std::string CopyName(const std::string& name) { return StemOf(name) + ".webp"; }

NameKeys JpegCopies(const std::vector<std::string>& names, bool top_level, NameRule rule) {
  NameKeys copies;
  for (const std::string& name : names) {
    // Only JPEGs that are converted at this level count: one that is left out would claim the
    // raw's copy, and neither would make it.
    if (IsJpegName(name) && (top_level || IsConverted(name, rule))) {
      copies.insert(platform::SameFileKey(CopyName(name)));
    }
  }
  return copies;
}

bool SharesJpegCopy(const std::string& name, const NameKeys& jpeg_copies) {
  return IsRawName(name) && jpeg_copies.count(platform::SameFileKey(CopyName(name))) > 0;
}

Sidecars SidecarsAmong(const std::vector<std::string>& names) {
  Sidecars sidecars;
  for (const std::string& name : names) {
    if (IsSidecarName(name)) sidecars.emplace(Lowered(name), name);
  }
  return sidecars;
}

std::string SidecarOf(const std::string& name, const Sidecars& sidecars) {
  if (sidecars.empty()) return "";
  for (const std::string& sidecar : SidecarNamesOf(name)) {
    auto found = sidecars.find(sidecar);
    // Gives the spelling as listed, not the small-letter key, since a case-sensitive file system
    // opens only that.
    if (found != sidecars.end()) return found->second;
  }
  return "";
}

bool IsStrayCopy(const std::string& name, bool plain_file, const NameKeys& made) {
  return plain_file && SuffixOf(name) == ".webp" && made.count(platform::SameFileKey(name)) == 0;
}
