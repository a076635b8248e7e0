// The walk in the order of the listings, and --update's bookkeeping of the
// outputs that images share.
#include "walk.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "batch.h"
#include "copy.h"
#include "files.h"
#include "processes.h"
#include "report.h"

namespace {

// What every step of one source's walk shares.
struct Tree {
  const Source& source;
  const WalkOptions& options;
  Encoders* encoders;
  WalkedFolders* walked;
  Progress* progress;
  std::string source_key;  // its final path's platform::SameFileKey, links resolved
  std::string mirror_key;  // the same of its mirror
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

// One listing as the walk reads it: the names and, with --update, each
// one's status and version, read once for both by name in the folder held
// open, and the groups of the outputs.
struct Level {
  Level(const std::string& folder_path, const std::string& mirror_path)
      : folder(folder_path), mirror(mirror_path) {}

  std::string folder;
  std::string mirror;
  std::optional<platform::OpenFolder> in;  // both opened by ReadVersions
  std::optional<platform::OpenFolder> out;
  std::vector<std::string> names;
  std::vector<platform::PathStatus> statuses;  // with --update, for the names it needs
  std::vector<uint64_t> sizes;                 // the same
  OutputGroups groups;
};

// A name's copy in the mirror folder: the name up to its first "." and ".webp".
std::string CopyName(const std::string& name) { return StemOf(name) + ".webp"; }

// With --update, reads the version of each name that needed() picks, and
// notes each regular file that images() picks in the group of its output.
template <typename Needed, typename Images>
void ReadVersions(Level* level, Needed needed, Images images) {
  level->in.emplace(level->folder);
  level->out.emplace(level->mirror);
  level->statuses.resize(level->names.size());
  level->sizes.resize(level->names.size());
  for (size_t i = 0; i < level->names.size(); ++i) {
    const std::string& name = level->names[i];
    if (!needed(name)) continue;
    platform::FileVersion image = level->in->VersionOf(name);
    level->sizes[i] = image.size;
    // Windows opens no file that another program holds unshared; its
    // status can still be read.
    level->statuses[i] = image.exists ? platform::PathStatus{true, image.folder, image.regular}
                                      : platform::StatusOf(platform::JoinPath(level->folder, name));
    // Only regular files: the others are not converted, or fail to be.
    if (!image.regular || !images(name)) continue;
    std::string output = platform::JoinPath(level->mirror, CopyName(name));
    auto noted = level->groups.emplace(platform::SameFileKey(output), OutputGroup{image.modified});
    OutputGroup& group = noted.first->second;
    group.newest_image = std::max(group.newest_image, image.modified);
  }
}

// The status of the i-th name: read by ReadVersions with --update, else
// now, as the walk reaches it (an entry gone since the listing is unread).
platform::PathStatus StatusAt(const Tree& tree, const Level& level, size_t i) {
  if (tree.options.update) return level.statuses[i];
  return platform::StatusOf(platform::JoinPath(level.folder, level.names[i]));
}

// Whether --update keeps the copy of the i-th name as it is: no encoder, no
// pause.
bool KeepsCopy(const Tree& tree, Level& level, size_t i) {
  if (!tree.options.update || !tree.options.keeps_copies) return false;
  std::string copy = CopyName(level.names[i]);
  auto noted = level.groups.find(platform::SameFileKey(platform::JoinPath(level.mirror, copy)));
  if (noted == level.groups.end()) return false;
  OutputGroup& group = noted->second;
  if (!group.judged) {
    platform::FileVersion version = level.out->VersionOf(copy);
    // Only a regular file is read: a pipe of that name would hold the run.
    std::string head = version.regular ? level.out->ReadStart(copy, kWebpHeaderSize) : "";
    group.kept = IsUpToDate(version, head, group.newest_image);
    group.judged = true;
    if (group.kept) tree.progress->tally.copy_bytes += version.size;
  }
  if (group.kept) {
    ++tree.progress->tally.kept;
    tree.progress->tally.image_bytes += level.sizes[i];
    tree.progress->Refresh();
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

// Whether the folder of key inner is the folder of key outer or lies in it.
bool IsWithin(const std::string& inner, const std::string& outer) {
  return inner == outer || inner.compare(0, outer.size() + 1, outer + platform::kSeparator) == 0;
}

// A mirror folder that links put into the source folder, or onto it: copies
// there would replace the images or sit among them. Reported.
bool IsInSource(const Tree& tree, const std::string& mirror) {
  if (!IsWithin(platform::SameFileKey(platform::FinalPath(mirror)), tree.source_key)) return false;
  Report("folder '" + mirror + "' is the source folder '" + tree.source.folder +
         "' or inside it: nothing is converted into it");
  return true;
}

// A pipe or a device would hold an encoder forever.
bool GoesToEncoder(const platform::PathStatus& status) {
  return !status.read || status.folder || status.regular;
}

// The same, reported when not.
bool IsEncodable(const std::string& input, const platform::PathStatus& status) {
  if (GoesToEncoder(status)) return true;
  Report("skipping '" + input + "': not a regular file");
  return false;
}

void ReportProblems(const Listing& listing) {
  for (const std::string& problem : listing.problems) Report(problem);
}

void ConvertTopLevelFile(Tree& tree, Level& level, size_t i, const platform::PathStatus& status) {
  const std::string& entry = level.names[i];
  std::string input = platform::JoinPath(level.folder, entry);
  if (!IsEncodable(input, status)) return;
  // After an interrupt the walk only counts: nothing is made.
  if (!tree.mirror_made && !platform::Interrupted()) {
    MakeFolder(level.mirror, false);
    tree.mirror_made = true;
  }
  if (!KeepsCopy(tree, level, i)) {
    tree.encoders->StartEncoder(input, platform::JoinPath(level.mirror, CopyName(entry)),
                                tree.options.quality);
  }
}

// Converts the .png and .jpg files named in the file list of one folder
// into its mirror. With recursive it gives back the names of the folders
// in it, for the walk to go into next, instead of passing them to the
// encoder.
std::vector<std::string> ConvertSubdirectory(Tree& tree, const std::string& folder,
                                             const std::string& mirror,
                                             const std::string& file_list) {
  bool recursive = tree.options.recursive;
  Level level(folder, mirror);
  std::istringstream files(file_list);
  for (std::string file; ReadLine(files, &file);) level.names.push_back(file);
  // Without recursive only an image's status is needed.
  auto needed = [recursive](const std::string& name) { return recursive || IsConverted(name); };
  if (tree.options.update) ReadVersions(&level, needed, IsConverted);
  std::string near_miss;
  std::vector<std::string> folders;
  int near_misses = 0;
  for (size_t i = 0; i < level.names.size(); ++i) {
    const std::string& file = level.names[i];
    platform::PathStatus status = needed(file) ? StatusAt(tree, level, i) : platform::PathStatus();
    if (recursive && status.folder) {
      folders.push_back(file);
      continue;
    }
    if (IsNearMiss(file) && near_misses++ == 0) near_miss = file;
    std::string input = platform::JoinPath(folder, file);
    if (!IsConverted(file) || !IsEncodable(input, status)) continue;
    // The pause paces starts; a start that did not happen needs none.
    if (!KeepsCopy(tree, level, i) &&
        tree.encoders->StartEncoder(input, platform::JoinPath(mirror, CopyName(file)),
                                    tree.options.quality)) {
      platform::Pause(100);
    }
  }
  tree.progress->tally.left_out_by_name += near_misses;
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
// not when a link makes it a folder the run has converted, one that holds
// it, or the mirror (the walk would never end). Noticed.
bool Enters(Tree& tree, const std::string& folder, std::string* key) {
  *key = platform::SameFileKey(platform::FinalPath(folder));
  // Its copies would go into the folders the walk makes, on and on.
  if (IsWithin(*key, tree.mirror_key)) {
    Notice("leaving out '" + folder + "': it is the mirror folder '" + tree.source.mirror +
           "' or inside it");
    return false;
  }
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

void ConvertEntry(Tree& tree, Level& top_level, size_t i) {
  platform::PathStatus status = StatusAt(tree, top_level, i);
  if (isdir(status) == 0) {
    ConvertTopLevelFile(tree, top_level, i, status);
    return;
  }
  // Anything else, even an entry whose status cannot be read, is a folder.
  const std::string& entry = top_level.names[i];
  ConvertFolderBelow(tree, platform::JoinPath(top_level.folder, entry),
                     platform::JoinPath(top_level.mirror, entry));
}

void DeleteScratch(const std::string& scratch) {
  std::string error;
  if (!platform::RemoveScratch(scratch, &error)) {
    Report("cannot delete '" + scratch + "': " + error);
  }
}

// What the count shares: the rules of the walk, without its scratch lists,
// folders and notices.
struct Count {
  const WalkOptions& options;
  WalkedFolders* counted;
  std::string mirror_key;
};

int CountFolderBelow(const Count& count, const std::string& folder) {
  bool recursive = count.options.recursive;
  if (recursive) {
    std::string key = platform::SameFileKey(platform::FinalPath(folder));
    if (IsWithin(key, count.mirror_key) || !count.counted->emplace(key, folder).second) return 0;
  }
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListFolder(folder, &names, &error)) return 0;
  int images = 0;
  for (const std::string& name : names) {
    if (!recursive && !IsConverted(name)) continue;
    std::string path = platform::JoinPath(folder, name);
    platform::PathStatus status = platform::StatusOf(path);
    if (recursive && status.folder) {
      images += CountFolderBelow(count, path);
    } else if (IsConverted(name) && GoesToEncoder(status)) {
      ++images;
    }
  }
  return images;
}

}  // namespace

int CountImages(const Source& source, const WalkOptions& options, WalkedFolders* counted) {
  std::string source_key = platform::SameFileKey(platform::FinalPath(source.folder));
  Count count{options, counted, platform::SameFileKey(platform::FinalPath(source.mirror))};
  if (!counted->emplace(source_key, source.folder).second ||
      IsWithin(count.mirror_key, source_key)) {
    return 0;
  }
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListFolder(source.folder, &names, &error)) return 0;
  int images = 0;
  for (const std::string& name : names) {
    std::string path = platform::JoinPath(source.folder, name);
    platform::PathStatus status = platform::StatusOf(path);
    if (isdir(status) != 0) {
      images += CountFolderBelow(count, path);
    } else if (status.regular) {
      ++images;
    }
  }
  return images;
}

bool ConvertTree(const Source& source, const WalkOptions& options, Encoders* encoders,
                 WalkedFolders* walked, Progress* progress) {
  Tree tree{source,
            options,
            encoders,
            walked,
            progress,
            platform::SameFileKey(platform::FinalPath(source.folder)),
            platform::SameFileKey(platform::FinalPath(source.mirror)),
            {}};
  auto earlier = walked->emplace(tree.source_key, source.folder);
  if (!earlier.second) {
    Notice("'" + source.folder + "' is the folder '" + earlier.first->second +
           "' again: converted once");
    return false;
  }
  tree.above.push_back(tree.source_key);
  bool walks = !IsInSource(tree, source.mirror);
  if (walks) {
    Listing listing = WriteListing(source.folder, source.dir_list);
    ReportProblems(listing);
    int entry_count = CountLines(listing.text);
    Level top_level(source.folder, source.mirror);
    std::istringstream entries(listing.text);
    std::string entry;
    for (int i = 1; i <= entry_count && ReadLine(entries, &entry); ++i) {
      top_level.names.push_back(entry);
    }
    auto every = [](const std::string&) { return true; };
    if (options.update) ReadVersions(&top_level, every, every);
    for (size_t i = 0; i < top_level.names.size(); ++i) ConvertEntry(tree, top_level, i);
  }
  DeleteScratch(source.file_list);
  DeleteScratch(source.dir_list);
  return walks;
}
