// The walk in the order of the listings, and --update's bookkeeping of the
// outputs that images share.
#include "walk.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "batch.h"
#include "copy.h"
#include "platform.h"
#include "report.h"

namespace {

// What every step of one source's walk shares.
struct Tree {
  const Source& source;
  const WalkOptions& options;
  Encoders* encoders;
  WalkedFolders* walked;
  std::string source_key;  // its final path's platform::SameFileKey, links resolved
  // With recursive: the folders being walked, the source first, by key.
  std::vector<std::string> above;
  bool mirror_made = false;
};

// With --update: the images of one listing that share an output, by its
// platform::SameFileKey.
struct OutputGroup {
  int64_t newest_image = 0;  // modification time
  bool judged = false;       // once, before any of them starts: their encoders renew it
  bool kept = false;
};
using OutputGroups = std::unordered_map<std::string, OutputGroup>;

// Only regular files: the others are not converted, or fail to be.
void NoteImage(const std::string& input, const std::string& output, OutputGroups* groups) {
  platform::FileVersion image = platform::VersionOf(input);
  if (!image.regular) return;
  auto noted = groups->emplace(platform::SameFileKey(output), OutputGroup{image.modified});
  OutputGroup& group = noted.first->second;
  group.newest_image = std::max(group.newest_image, image.modified);
}

// Whether --update keeps the output as it is: no encoder, no pause.
bool KeepsCopy(const Tree& tree, OutputGroups& groups, const std::string& output) {
  if (!tree.options.update) return false;
  auto noted = groups.find(platform::SameFileKey(output));
  if (noted == groups.end()) return false;
  OutputGroup& group = noted->second;
  if (!group.judged) {
    platform::FileVersion version = platform::VersionOf(output);
    group.kept = IsUpToDate(version, version.exists ? ReadHead(output) : "", group.newest_image);
    group.judged = true;
  }
  return group.kept;
}

// Reports what went wrong; an existing folder is reported only when asked.
void MakeFolder(const std::string& folder, bool report_existing) {
  std::string error;
  switch (platform::MakeFolders(folder, &error)) {
    case platform::MakeResult::kMade:
      break;
    case platform::MakeResult::kExisted:
      if (report_existing) Notice("folder '" + folder + "' already exists");
      break;
    case platform::MakeResult::kFailed:
      Report("cannot make folder '" + folder + "': " + error);
      break;
  }
}

// A mirror folder that links put into the source folder, or onto it: copies
// there would replace the images or sit among them. Reported.
bool IsInSource(const Tree& tree, const std::string& mirror) {
  const std::string& folder = tree.source_key;
  std::string inner = platform::SameFileKey(platform::FinalPath(mirror));
  if (inner != folder && inner.compare(0, folder.size() + 1, folder + platform::kSeparator) != 0) {
    return false;
  }
  Report("folder '" + mirror + "' is the source folder '" + tree.source.folder +
         "' or inside it: nothing is converted into it");
  return true;
}

// A pipe or a device would hold an encoder forever.
bool IsEncodable(const std::string& input, const platform::PathStatus& status) {
  if (!status.read || status.folder || status.regular) return true;
  Report("skipping '" + input + "': not a regular file");
  return false;
}

void ReportProblems(const Listing& listing) {
  for (const std::string& problem : listing.problems) Report(problem);
}

std::string TopLevelOutput(const Tree& tree, const std::string& entry) {
  return platform::JoinPath(tree.source.mirror, StemOf(entry) + ".webp");
}

// Every top-level entry that is a file is converted.
OutputGroups TopLevelImages(const Tree& tree, const std::string& dir_list) {
  OutputGroups groups;
  std::istringstream entries(dir_list);
  for (std::string entry; ReadLine(entries, &entry);) {
    NoteImage(platform::JoinPath(tree.source.folder, entry), TopLevelOutput(tree, entry), &groups);
  }
  return groups;
}

void ConvertTopLevelFile(Tree& tree, const std::string& entry, const platform::PathStatus& status,
                         OutputGroups& groups) {
  std::string input = platform::JoinPath(tree.source.folder, entry);
  if (!IsEncodable(input, status)) return;
  // After an interrupt the walk only counts: nothing is made.
  if (!tree.mirror_made && !platform::Interrupted()) {
    MakeFolder(tree.source.mirror, false);
    tree.mirror_made = true;
  }
  std::string output = TopLevelOutput(tree, entry);
  if (!KeepsCopy(tree, groups, output)) tree.encoders->StartEncoder(input, output);
}

std::string SubfolderOutput(const std::string& mirror, const std::string& file) {
  return platform::JoinPath(mirror, StemOf(file) + ".webp");
}

OutputGroups SubfolderImages(const std::string& folder, const std::string& mirror,
                             const std::string& file_list) {
  OutputGroups groups;
  std::istringstream files(file_list);
  for (std::string file; ReadLine(files, &file);) {
    if (!IsConverted(file)) continue;
    NoteImage(platform::JoinPath(folder, file), SubfolderOutput(mirror, file), &groups);
  }
  return groups;
}

// Converts the .png and .jpg files named in the file list of one folder
// into its mirror. With recursive it gives back the names of the folders
// in it, for the walk to go into next, instead of passing them to the
// encoder.
std::vector<std::string> ConvertSubdirectory(Tree& tree, const std::string& folder,
                                             const std::string& mirror,
                                             const std::string& file_list) {
  bool recursive = tree.options.recursive;
  OutputGroups groups =
      tree.options.update ? SubfolderImages(folder, mirror, file_list) : OutputGroups();
  std::istringstream files(file_list);
  std::string file, near_miss;
  std::vector<std::string> folders;
  int near_misses = 0;
  while (ReadLine(files, &file)) {
    bool converted = IsConverted(file);
    std::string input = platform::JoinPath(folder, file);
    // Without recursive only an image's status is needed.
    platform::PathStatus status;
    if (converted || recursive) status = platform::StatusOf(input);
    if (recursive && status.folder) {
      folders.push_back(file);
      continue;
    }
    if (IsNearMiss(file) && near_misses++ == 0) near_miss = file;
    if (!converted || !IsEncodable(input, status)) continue;
    std::string output = SubfolderOutput(mirror, file);
    // The pause paces starts; a start that did not happen needs none.
    if (!KeepsCopy(tree, groups, output) && tree.encoders->StartEncoder(input, output)) {
      platform::Pause(100);
    }
  }
  // A camera's IMG_0001.JPG would otherwise be left out in silence.
  if (near_misses > 0) {
    Notice("leaving out " + std::to_string(near_misses) +
           (near_misses == 1 ? " image" : " images") + " in '" + folder + "', such as '" +
           near_miss +
           "': in a subfolder only names that end exactly in .png or .jpg are converted");
  }
  return folders;
}

// With recursive, whether the walk goes into folder, whose key it sets:
// not when a link makes it a folder the run has converted, or one that
// holds it (the walk would never end). Noticed.
bool Enters(Tree& tree, const std::string& folder, std::string* key) {
  *key = platform::SameFileKey(platform::FinalPath(folder));
  auto earlier = tree.walked->emplace(*key, folder);
  if (earlier.second) return true;
  const std::string& first = earlier.first->second;
  if (std::find(tree.above.begin(), tree.above.end(), *key) != tree.above.end()) {
    Notice("leaving out '" + folder + "': it leads back to '" + first + "', which holds it");
  } else {
    Notice("leaving out '" + folder + "': it is the folder '" + first + "', converted already");
  }
  return false;
}

// A folder below the source, with its mirror folder: listed, given its
// mirror folder, its images converted; with recursive, then each folder in
// it in turn.
void ConvertFolderBelow(Tree& tree, const std::string& folder, const std::string& mirror) {
  bool recursive = tree.options.recursive;
  std::string key;
  if (recursive && !Enters(tree, folder, &key)) return;
  Listing listing = WriteListing(folder, tree.source.file_list);
  ReportProblems(listing);
  if (IsInSource(tree, mirror)) return;
  // A rerun expects the mirror folders of the run before.
  if (!platform::Interrupted()) MakeFolder(mirror, !tree.options.update);
  if (!listing.written) return;
  std::vector<std::string> folders = ConvertSubdirectory(tree, folder, mirror, listing.text);
  tree.above.push_back(key);
  for (const std::string& name : folders) {
    ConvertFolderBelow(tree, platform::JoinPath(folder, name), platform::JoinPath(mirror, name));
  }
  tree.above.pop_back();
}

void ConvertEntry(Tree& tree, const std::string& entry, OutputGroups& top_level) {
  std::string entry_path = platform::JoinPath(tree.source.folder, entry);
  platform::PathStatus status = platform::StatusOf(entry_path);
  if (isdir(status) == 0) {
    ConvertTopLevelFile(tree, entry, status, top_level);
    return;
  }
  // Anything else, even an entry whose status cannot be read, is a folder.
  ConvertFolderBelow(tree, entry_path, platform::JoinPath(tree.source.mirror, entry));
}

void DeleteScratch(const std::string& scratch) {
  std::string error;
  if (!platform::RemoveScratch(scratch, &error)) {
    Report("cannot delete '" + scratch + "': " + error);
  }
}

}  // namespace

void ConvertTree(const Source& source, const WalkOptions& options, Encoders* encoders,
                 WalkedFolders* walked) {
  Tree tree{
      source, options, encoders, walked, platform::SameFileKey(platform::FinalPath(source.folder)),
      {}};
  auto earlier = walked->emplace(tree.source_key, source.folder);
  if (!earlier.second) {
    Notice("'" + source.folder + "' is the folder '" + earlier.first->second +
           "' again: converted once");
    return;
  }
  tree.above.push_back(tree.source_key);
  if (!IsInSource(tree, source.mirror)) {
    Listing listing = WriteListing(source.folder, source.dir_list);
    ReportProblems(listing);
    int entry_count = CountLines(listing.text);
    OutputGroups top_level = options.update ? TopLevelImages(tree, listing.text) : OutputGroups();
    std::istringstream entries(listing.text);
    std::string entry;
    for (int i = 1; i <= entry_count && ReadLine(entries, &entry); ++i) {
      ConvertEntry(tree, entry, top_level);
    }
  }
  DeleteScratch(source.file_list);
  DeleteScratch(source.dir_list);
}
