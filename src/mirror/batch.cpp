/*
 * Sorts names into photos and others, and turns a folder's entries into a list of one name a line.
 * ListingOf builds that list in memory, and WriteListing passes it through a scratch file and
 * keeps what was read back. CountLines and ReadLine take such a text apart again. Problems are
 * gathered in the Listing for the caller to report.
 */
#include "batch.h"

#include <algorithm>

// Cut at the first dot: "a.b.jpg" gives ".b.jpg", and its stem is "a".
std::string SuffixOf(const std::string& name) {
  size_t dot = name.find('.');
  return dot == std::string::npos ? "" : name.substr(dot);
}

std::string StemOf(const std::string& name) { return name.substr(0, name.find('.')); }

// Compares exactly, so callers pass a suffix already in lower case.
static bool IsPhotoSuffix(const std::string& lowered) {
  static const char* const kPhotos[] = {".jpg", ".jpeg", ".png", ".heic", ".heif", ".hif"};
  return IsRawSuffix(lowered) ||
         std::any_of(std::begin(kPhotos), std::end(kPhotos),
                     [&lowered](const char* photo) { return lowered == photo; });
}

bool IsJpegName(const std::string& name) {
  const std::string suffix = LastSuffix(name);
  return suffix == ".jpg" || suffix == ".jpeg";
}

bool IsConverted(const std::string& name, NameRule rule) {
  // The two rules cut names differently: "a.b.jpg" is converted under kAllPhotos by its last
  // suffix, but not under kExact, which sees ".b.jpg".
  if (rule == NameRule::kAllPhotos) return IsPhotoSuffix(LastSuffix(name));
  std::string suffix = SuffixOf(name);
  return suffix == ".png" || suffix == ".jpg";
}

bool IsNearMiss(const std::string& name) {
  // Also cut at the first dot, so "a.b.JPG" is no near miss.
  return !IsConverted(name, NameRule::kExact) && IsPhotoSuffix(Lowered(SuffixOf(name)));
}

int isdir(const platform::PathStatus& status) {
  if (!status.read) return -1;
  return status.folder ? 1 : 0;
}

int CountLines(const std::string& text) {
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  // "a\nb" has one line feed but counts as 2 lines; "a\nb\n" is 2 as well, and "" is 0.
  return text.empty() || text.back() == '\n' ? lines : lines + 1;
}

bool ReadLine(std::istream& in, std::string* line) {
  if (!std::getline(in, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Why a listed name cannot go into the list, or "" when it can.
static std::string Unlistable(const std::string& name) {
  // It would read back as two names.
  if (name.find_first_of("\r\n") != std::string::npos) return "its name holds a line break";
  // Only a code page that could not carry the name puts one of these in; the
  // name read back would then be another file's, or a path.
  if (name.find_first_of(platform::kNotInNames) != std::string::npos)
    return "the system's code page cannot carry its name";
  return "";
}

Listing ListingOf(const platform::OpenFolder& open_folder) {
  const std::string& folder = open_folder.path();
  Listing listing;
  std::vector<std::string> names;
  std::string error;
  listing.complete = open_folder.List(&names, &listing.folders, &error);
  if (!listing.complete) {
    listing.problems.push_back("cannot list folder '" + folder + "': " + error);
  }
  // Sorted, so the list does not depend on the order the system gives the names in.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string why = Unlistable(name);
    if (why.empty()) {
      listing.text += name + '\n';
      continue;
    }
    // One name left out is enough to make the listing incomplete, though the folder itself was
    // read.
    listing.complete = false;
    // Line breaks become "?" so that the report stays on one line.
    std::string shown = name;
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    listing.problems.push_back("leaving out '" + shown + "' in '" + folder + "': " + why);
  }
  return listing;
}

Listing WriteListing(const platform::OpenFolder& folder, platform::ScratchFile* scratch) {
  Listing listing = ListingOf(folder);
  // Moved out first, because Write puts the text it reads back into listing.text.
  std::string lines = std::move(listing.text), error;
  listing.written = scratch->Write(lines, &listing.text, &error);
  if (!listing.written) {
    listing.problems.push_back("cannot write '" + scratch->path() + "': " + error);
  }
  return listing;
}
