// The walk in the order of the listings.
#include "walk.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch.h"
#include "entries.h"
#include "files.h"
#include "finish.h"
#include "order.h"
#include "picture.h"
#include "plan.h"
#include "processes.h"
#include "report.h"
#include "strays.h"
#include "update.h"
#include "xmp_copy.h"

namespace {

// What every step of one source's walk shares.
struct Tree {
  const Source& source;
  const WalkOptions& options;
  Encoders* encoders;
  WalkedFolders* walked;
  Progress* progress;
  WalkFindings* found;
  std::string source_key;  // its final path's platform::SameFileKey, links resolved
  std::string mirror_key;  // the same of its mirror
  // With recursive: the folders being walked, the source first, by key.
  std::vector<std::string> above;
  bool mirror_made = false;
  bool record_written = false;
  platform::ScratchFile dir_list{source.dir_list};
  platform::ScratchFile file_list{source.file_list};
  VolumeSystems systems{};

  bool Runs() const { return options.mode == WalkMode::kRun; }
  bool Counts() const { return options.mode == WalkMode::kCount; }
  Tally& tally() const { return progress->tally; }
};

// The count ahead says nothing: the run says it all again.
void Say(const Tree& tree, const std::string& problem) {
  if (!tree.Counts()) Report(problem);
}
void SayNotice(const Tree& tree, const std::string& notice) {
  if (!tree.Counts()) Notice(notice);
}

// Whether the walk may put copies into a level's mirror folder: known once
// it has looked, which with --update waits until it is to put one there.
enum class MirrorState { kUnread, kReady, kRefused };

// One listing as the walk reads it: the names and, with --update, each
// one's status and version, read once for both by name in the folder held
// open while its images are walked, and its mirror's copies.
struct Level {
  Level(const std::string& folder_path, const std::string& mirror_path, bool top, Level* above)
      : folder(folder_path), mirror(mirror_path), top_level(top), parent(above) {}

  std::string folder;
  std::string mirror;
  std::string folder_final;  // platform::FinalPath of each; of folder only with recursive,
  std::string mirror_final;  // which alone goes deeper; of mirror once it is read
  bool top_level;
  Level* parent;  // none for the top level
  MirrorState mirror_state = MirrorState::kUnread;
  bool complete = false;                    // every entry of the folder was listed
  std::optional<platform::OpenFolder> in;   // from its listing until its images are handed out
  std::optional<MirrorCopies> copies_kept;  // made by ReadVersions
  std::vector<std::string> names;
  std::unordered_set<std::string> folders;     // the names its listing says are folders
  std::vector<platform::PathStatus> statuses;  // with --update, for the names it needs
  std::vector<uint64_t> sizes;                 // the same
  // The same, of each image: the later of its and its sidecar's times.
  std::vector<int64_t> newest;
  NameKeys copies;       // with --delete: of the images handed out
  NameKeys jpeg_copies;  // JpegCopies
  Sidecars sidecars;
  // With a rating asked for: the raws whose copy a JPEG makes, by the
  // copy's key, since a pair is rated by whichever holds a rating.
  std::unordered_map<std::string, std::string> paired_raws;
};

// The sidecar of the i-th name, "" for none.
std::string SidecarAt(const Level& level, size_t i) {
  return SidecarOf(level.names[i], level.sidecars);
}

// With --update, reads the version of each name whose status the walk
// needs, and of each sidecar, and notes each regular file that is an image
// there as one that makes its copy, as new as the later of it and its
// sidecar.
void ReadVersions(Tree& tree, Level* level) {
  bool recursive = tree.options.recursive;
  level->copies_kept.emplace(level->mirror, tree.options.compares_dates, &tree.systems);
  const size_t count = level->names.size();
  level->statuses.resize(count);
  level->sizes.resize(count);
  level->newest.resize(count);
  std::vector<int64_t> modified(count);
  std::vector<bool> regular(count);
  std::vector<uint64_t> volumes(count);
  std::unordered_map<std::string, size_t> at;  // of each sidecar
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = level->names[i];
    const bool sidecar = IsSidecarName(name);
    if (!NeedsStatus(name, level->top_level, recursive, tree.options.names) && !sidecar) continue;
    if (level->folders.count(name) != 0) {
      level->statuses[i] = platform::PathStatus{true, true, false};
      continue;
    }
    platform::FileVersion image = level->in->VersionOf(name);
    volumes[i] = image.volume;
    level->sizes[i] = image.size;
    modified[i] = image.modified;
    regular[i] = image.regular;
    if (sidecar) at.emplace(name, i);
    // Windows opens no file that another program holds unshared; its
    // status can still be read.
    level->statuses[i] = image.exists ? platform::PathStatus{true, image.folder, image.regular}
                                      : platform::StatusOf(platform::JoinPath(level->folder, name));
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = level->names[i];
    // Only regular files: the others are not converted, or fail to be.
    if (!regular[i] ||
        FateOf(name, level->statuses[i], level->top_level, recursive, tree.options.names) !=
            Fate::kConvert ||
        SharesJpegCopy(name, level->jpeg_copies)) {
      continue;
    }
    const std::string sidecar = SidecarAt(*level, i);
    const int64_t newest =
        sidecar.empty() ? modified[i] : std::max(modified[i], modified[at[sidecar]]);
    level->newest[i] = newest;
    level->copies_kept->Note(CopyName(name), newest,
                             tree.systems.Of(volumes[i], platform::JoinPath(level->folder, name)));
  }
}

// The status of the i-th name: read by ReadVersions with --update, else
// now, as the walk reaches it (an entry gone since the listing is unread).
platform::PathStatus StatusAt(const Tree& tree, const Level& level, size_t i) {
  const std::string& name = level.names[i];
  if (!NeedsStatus(name, level.top_level, tree.options.recursive, tree.options.names)) return {};
  if (tree.options.update) return level.statuses[i];
  if (level.folders.count(name) != 0) return platform::PathStatus{true, true, false};
  return platform::StatusOf(platform::JoinPath(level.folder, name));
}

// The path of copy, in level's mirror folder, below the mirror, "/"
// between folders.
std::string PathBelowMirror(const Tree& tree, const Level& level, const std::string& copy) {
  std::string path = platform::JoinPath(level.mirror, copy).substr(tree.source.mirror.size() + 1);
  std::replace(path.begin(), path.end(), platform::kSeparator, '/');
  return path;
}

// Whether --update keeps the copy of the i-th name as it is: no encoder, no
// pause. A raw alone keeps none that its JPEG made.
bool KeepsCopy(const Tree& tree, Level& level, size_t i) {
  if (!tree.options.update || !tree.options.keeps_copies) return false;
  const std::string copy = CopyName(level.names[i]);
  if (IsRawName(level.names[i]) &&
      tree.options.jpeg_copies.count(PathBelowMirror(tree, level, copy)) != 0) {
    return false;
  }
  if (!tree.options.keeps_pictured &&
      PlanOf(FactsOf(platform::JoinPath(level.folder, level.names[i])), tree.options.max_side)
              .handing != Handing::kAsStored) {
    return false;
  }
  if (!level.copies_kept->Keeps(copy, &tree.tally().copy_bytes)) return false;
  ++tree.tally().kept;
  tree.tally().image_bytes += level.sizes[i];
  tree.progress->Refresh();
  return true;
}

// Makes a mirror folder, or in a dry run tells what making it would; one
// that exists, as its entry says, needs no making. Reports what went
// wrong; an existing folder is reported only when asked.
void MakeFolder(const Tree& tree, const std::string& folder, bool report_existing, bool exists) {
  if (tree.Counts()) return;
  if (exists || !tree.Runs()) {
    if (report_existing && (exists || platform::StatusOf(folder).folder)) {
      Notice("folder '" + folder + "' already exists");
    }
    return;
  }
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

// The final path of the entry name, of that kind, of a folder whose final
// path is parent_final: that path and the name, unless the entry is a link
// (or anything but a folder or nothing), which only the system can
// resolve. A folder costs one status read at most then, not one for each
// part of its path.
std::string FinalPathIn(const std::string& parent, const std::string& parent_final,
                        const std::string& name, platform::EntryKind kind) {
  if (kind == platform::EntryKind::kFolder || kind == platform::EntryKind::kNone) {
    return platform::JoinPath(parent_final, name);
  }
  return platform::FinalPath(platform::JoinPath(parent, name));
}

// A mirror folder that links put into the source folder, or onto it: copies
// there would replace the images or sit among them. Reported.
bool IsInSource(const Tree& tree, const std::string& mirror, const std::string& mirror_final) {
  if (!IsWithin(platform::SameFileKey(mirror_final), tree.source_key)) return false;
  Say(tree, "folder '" + mirror + "' is the source folder '" + tree.source.folder +
                "' or inside it: nothing is converted into it");
  return true;
}

// The listing of a level's folder: through the scratch file in a run, in
// memory otherwise. Its problems are reported.
Listing ListLevel(const Tree& tree, const Level& level, platform::ScratchFile* scratch) {
  Listing listing = tree.Runs() ? WriteListing(*level.in, scratch) : ListingOf(*level.in);
  for (const std::string& problem : listing.problems) Say(tree, problem);
  return listing;
}

MirrorState ReadMirror(Tree& tree, Level& level);

// Whether copies may go into the level's mirror folder, read the first
// time it is asked.
bool ReadyMirror(Tree& tree, Level& level) {
  if (level.mirror_state == MirrorState::kUnread) level.mirror_state = ReadMirror(tree, level);
  return level.mirror_state == MirrorState::kReady;
}

// The mirror folder of a level below the top: refused where links put it
// into the source (said once, for the first such folder), made where it
// is missing; its final path read.
MirrorState ReadMirror(Tree& tree, Level& level) {
  Level& parent = *level.parent;
  if (!ReadyMirror(tree, parent)) return MirrorState::kRefused;
  const std::string name = level.mirror.substr(parent.mirror.size() + 1);
  const platform::EntryKind kind = platform::EntryKindOf(level.mirror);
  level.mirror_final = FinalPathIn(parent.mirror, parent.mirror_final, name, kind);
  if (IsInSource(tree, level.mirror, level.mirror_final)) return MirrorState::kRefused;
  // A rerun expects the mirror folders of the run before.
  if (!platform::Interrupted()) {
    MakeFolder(tree, level.mirror, !tree.options.update, kind == platform::EntryKind::kFolder);
  }
  return MirrorState::kReady;
}

// Before the first copy: from then on a run that never ends leaves a
// record that says what the copies are. Beside a mirror that the run
// made, never in its place.
void WriteRecordBeforeCopies(Tree& tree) {
  if (tree.record_written || !tree.options.record_before_copies) return;
  tree.record_written = true;
  if (!platform::StatusOf(tree.source.mirror).folder) return;
  std::string error;
  if (!WriteRecord(tree.source, *tree.options.record_before_copies, &error)) {
    Report("cannot record the quality of '" + tree.source.mirror + "': " + error);
  }
}

// The image input goes into its copy output, with its sidecar's XMP (its
// path, "" for none): an encoder starts, or a dry run says it would, or
// the count counts it. Whether an encoder started.
bool HandOut(Tree& tree, const std::string& input, const std::string& output,
             const std::string& sidecar) {
  switch (tree.options.mode) {
    case WalkMode::kRun:
      WriteRecordBeforeCopies(tree);
      // Its facts and plan are read once, into the order its encoder takes.
      return tree.encoders->Admits() && tree.encoders->StartEncoder(OrderCopy(CopyRequest{
                                            input, output, sidecar, tree.options.quality,
                                            tree.options.max_side, tree.options.exif}));
    case WalkMode::kDryRun:
      std::cout << "convert '" << input << "' to '" << output << "'\n";
      break;
    case WalkMode::kCount:
      break;
  }
  ++tree.tally().to_convert;
  return false;
}

// The path of the i-th name below the source folder, "/" between folders.
std::string PathBelowSource(const Tree& tree, const Level& level, size_t i) {
  std::string path =
      platform::JoinPath(level.folder, level.names[i]).substr(tree.source.folder.size() + 1);
  std::replace(path.begin(), path.end(), platform::kSeparator, '/');
  return path;
}

// The rating of the photo name of the level, as its sidecar, its XMP and
// its EXIF say.
int RatingIn(const Level& level, const std::string& name) {
  const std::string path = platform::JoinPath(level.folder, name);
  PhotoFacts facts = FactsOf(path);
  Description description{std::move(facts.xmp), "", ""};
  const std::string sidecar = SidecarOf(name, level.sidecars);
  if (!sidecar.empty()) {
    const std::string sidecar_path = platform::JoinPath(level.folder, sidecar);
    description.sidecar = SidecarXmpOf(sidecar_path, platform::VersionOf(sidecar_path).size);
  }
  return RatingOf(description, facts.exif);
}

// Whether the i-th name of the level is left out by its rating: noted in
// the findings, counted, and said by a dry run. Known unread where the
// record says it was rated below while it was as new as now; a RAW+JPEG
// pair's JPEG is rated, or its raw where the JPEG holds no rating. The
// count reads no photo.
bool RatedBelow(Tree& tree, const Level& level, size_t i) {
  const int least = tree.options.min_rating;
  if (least == 0) return false;
  const std::string& name = level.names[i];
  const std::string below = PathBelowSource(tree, level, i);
  int64_t newest = 0;
  if (tree.options.update) {
    newest = level.newest[i];
  } else {
    newest = platform::VersionOf(platform::JoinPath(level.folder, name)).modified;
    const std::string sidecar = SidecarAt(level, i);
    if (!sidecar.empty()) {
      newest =
          std::max(newest, platform::VersionOf(platform::JoinPath(level.folder, sidecar)).modified);
    }
  }
  auto recorded = tree.options.rated_below.find(below);
  const bool known = tree.options.ratings_known && recorded != tree.options.rated_below.end() &&
                     recorded->second == newest;
  if (!known) {
    if (tree.Counts()) return false;
    int rating = RatingIn(level, name);
    auto raw = level.paired_raws.find(platform::SameFileKey(CopyName(name)));
    if (rating == 0 && raw != level.paired_raws.end()) rating = RatingIn(level, raw->second);
    if (rating >= least) return false;
  }
  if (tree.found != nullptr) tree.found->rated_below[below] = newest;
  ++tree.tally().rated_below;
  if (tree.options.mode == WalkMode::kDryRun) {
    std::cout << "leave out '" << platform::JoinPath(level.folder, name) << "': rated below "
              << least << "\n";
  }
  return true;
}

// An image of the level: its copy kept, or the image handed out, unless
// its rating leaves it out. After a start in a folder below the top, the
// pause paces the next one, unless the bound alone does; a start that did
// not happen needs none. A kept copy is of a photo rated as asked, unless
// the rating asked is another.
void ConvertImage(Tree& tree, Level& level, size_t i) {
  const std::string& name = level.names[i];
  std::string copy = CopyName(name);
  const bool shares = SharesJpegCopy(name, level.jpeg_copies);
  if (tree.found != nullptr && IsRawName(name)) {
    (shares ? tree.found->jpeg_copies : tree.found->raws_alone)
        .insert(PathBelowMirror(tree, level, copy));
  }
  if (shares) {
    if (tree.options.deletes) level.copies.insert(platform::SameFileKey(copy));
    ++tree.tally().sharing;
    return;
  }
  const bool rates_first = !tree.options.ratings_known;
  if (rates_first && RatedBelow(tree, level, i)) return;
  const bool kept = KeepsCopy(tree, level, i);
  if (!kept && !rates_first && RatedBelow(tree, level, i)) return;
  if (tree.options.deletes) level.copies.insert(platform::SameFileKey(copy));
  if (kept || !ReadyMirror(tree, level)) return;
  // Its old copy, if any, stays until it is whole: a later pass makes it.
  const WalkLimits& limits = tree.options.limits;
  if (limits.whole &&
      !limits.whole(platform::JoinPath(level.folder, name), level.sizes[i], level.newest[i])) {
    return;
  }
  const std::string sidecar = SidecarAt(level, i);
  if (HandOut(tree, platform::JoinPath(level.folder, name), platform::JoinPath(level.mirror, copy),
              sidecar.empty() ? "" : platform::JoinPath(level.folder, sidecar)) &&
      !level.top_level && tree.options.paced) {
    platform::Pause(kPauseMilliseconds);
    ++tree.tally().paused;
  }
}

// With --delete, whether the level's mirror strays go once its images are
// handed out: not when an entry may be missing from the listing, or when
// the mirror folder is reached through a link out of the mirror.
bool DeletesStrays(Tree& tree, Level& level) {
  return tree.options.deletes && !tree.Counts() && level.complete && !platform::Interrupted() &&
         ReadyMirror(tree, level) &&
         IsWithin(platform::SameFileKey(level.mirror_final), tree.mirror_key);
}

// Puts the names of a listing into the level.
void ReadNames(Listing* listing, Level* level) {
  std::istringstream lines(listing->text);
  for (std::string line; ReadLine(lines, &line);) level->names.push_back(line);
  level->complete = listing->complete;
  level->folders = std::move(listing->folders);
}

// With recursive, whether the walk goes into folder, whose key it sets:
// not when a link makes it a folder the run has walked, one that holds
// it, or the mirror (the walk would never end). Noticed.
bool Enters(Tree& tree, const std::string& folder, const std::string& folder_final,
            std::string* key) {
  *key = platform::SameFileKey(folder_final);
  // Its copies would go into the folders the walk makes, on and on.
  if (IsWithin(*key, tree.mirror_key)) {
    SayNotice(tree, "leaving out '" + folder + "': it is the mirror folder '" + tree.source.mirror +
                        "' or inside it");
    return false;
  }
  auto earlier = tree.walked->emplace(*key, folder);
  if (earlier.second) return true;
  const std::string& first = earlier.first->second;
  if (std::find(tree.above.begin(), tree.above.end(), *key) != tree.above.end()) {
    SayNotice(tree,
              "leaving out '" + folder + "': it leads back to '" + first + "', which holds it");
  } else {
    SayNotice(tree,
              "leaving out '" + folder + "': it is the folder '" + first + "', converted already");
  }
  return false;
}

void WalkFolder(Tree& tree, Level& parent, const std::string& name);

// Says that count photos of the level, such as example, are left out by
// their names.
void NoteNearMisses(const Tree& tree, const Level& level, int count, const std::string& example,
                    const char* one, const char* many) {
  if (count == 0) return;
  SayNotice(tree, "leaving out " + std::to_string(count) + (count == 1 ? one : many) + " in '" +
                      level.folder + "', such as '" + example +
                      "': in a subfolder only names that end exactly in .png or .jpg are "
                      "converted, and --all-photos converts every photo's");
}

// What becomes of each entry of the level, in the order of its listing. A
// folder is walked as it is reached; below the top level, with recursive,
// only once the level's images are handed out.
void WalkLevel(Tree& tree, Level& level) {
  if (tree.Runs() && tree.options.removes_left_parts && !platform::Interrupted()) {
    RemoveLeftParts(level.mirror);
  }
  level.jpeg_copies = JpegCopies(level.names, level.top_level, tree.options.names);
  level.sidecars = SidecarsAmong(level.names);
  if (tree.options.min_rating > 0) {
    for (const std::string& name : level.names) {
      if (SharesJpegCopy(name, level.jpeg_copies)) {
        level.paired_raws.emplace(platform::SameFileKey(CopyName(name)), name);
      }
    }
  }
  if (tree.options.update) ReadVersions(tree, &level);
  std::vector<std::string> folders;
  // Raws apart: a camera's folder would otherwise be said to hold JPEGs only.
  std::string near_miss, raw_near_miss;
  int near_misses = 0, raw_near_misses = 0;
  for (size_t i = 0; i < level.names.size(); ++i) {
    const std::string& name = level.names[i];
    platform::PathStatus status = StatusAt(tree, level, i);
    switch (FateOf(name, status, level.top_level, tree.options.recursive, tree.options.names)) {
      case Fate::kConvert:
        // After an interrupt the walk only counts: nothing is made.
        if (level.top_level && !tree.mirror_made && !platform::Interrupted()) {
          MakeFolder(tree, level.mirror, false, false);
          tree.mirror_made = true;
        }
        ConvertImage(tree, level, i);
        break;
      case Fate::kEnter:
        if (!level.top_level) {
          folders.push_back(name);
          break;
        }
        WalkFolder(tree, level, name);
        break;
      case Fate::kNotRegular:
        Say(tree, "skipping '" + platform::JoinPath(level.folder, name) + "': not a regular file");
        break;
      case Fate::kNearMiss:
        if (IsRawName(name)) {
          if (raw_near_misses++ == 0) raw_near_miss = name;
        } else if (near_misses++ == 0) {
          near_miss = name;
        }
        break;
      case Fate::kLeftOut:
        break;
    }
  }
  // Its images are handed out: the names are read, the folder no longer.
  level.in.reset();
  // A rerun that kept a copy there has seen the mirror folder; one that
  // put none there makes it where it is missing.
  if (!level.copies_kept || !level.copies_kept->FoundAny()) ReadyMirror(tree, level);
  tree.tally().left_out_by_name += near_misses + raw_near_misses;
  // A camera's IMG_0001.JPG would otherwise be left out in silence.
  NoteNearMisses(tree, level, near_misses, near_miss, " image", " images");
  NoteNearMisses(tree, level, raw_near_misses, raw_near_miss, " raw photo", " raw photos");
  if (DeletesStrays(tree, level)) {
    tree.tally().deleted += DeleteStrays(level.mirror, level.names, level.copies, !tree.Runs());
  }
  for (const std::string& name : folders) WalkFolder(tree, level, name);
}

// The folder name of the parent level, with its mirror folder: listed,
// given its mirror folder, its entries walked.
void WalkFolder(Tree& tree, Level& parent, const std::string& name) {
  // Below a mirror folder that links put into the source, nothing goes.
  if (parent.mirror_state == MirrorState::kRefused) return;
  Level level(platform::JoinPath(parent.folder, name), platform::JoinPath(parent.mirror, name),
              false, &parent);
  if (tree.options.limits.enters && !tree.options.limits.enters(level.folder)) return;
  std::string key;
  if (tree.options.recursive) {
    const bool listed_folder = parent.folders.count(name) != 0;
    level.folder_final = FinalPathIn(
        parent.folder, parent.folder_final, name,
        listed_folder ? platform::EntryKind::kFolder : platform::EntryKindOf(level.folder));
    if (!Enters(tree, level.folder, level.folder_final, &key)) return;
  }
  level.in.emplace(level.folder);
  Listing listing = ListLevel(tree, level, &tree.file_list);
  // A rerun reads its mirror folder only once it needs to: most keep
  // every copy, which shows the folder is there.
  if (!tree.options.update && !ReadyMirror(tree, level)) return;
  if (!listing.written && tree.Runs()) return;
  ReadNames(&listing, &level);
  tree.above.push_back(key);
  WalkLevel(tree, level);
  tree.above.pop_back();
}

void DeleteScratch(platform::ScratchFile* scratch) {
  std::string error;
  if (!scratch->Remove(&error)) Report("cannot delete '" + scratch->path() + "': " + error);
}

}  // namespace

bool WalkTree(const Source& source, const WalkOptions& options, Encoders* encoders,
              WalkedFolders* walked, Progress* progress, WalkFindings* found) {
  Level top_level(source.folder, source.mirror, true, nullptr);
  // Found outside the source, or not walked.
  top_level.mirror_state = MirrorState::kReady;
  top_level.folder_final = platform::FinalPath(source.folder);
  top_level.mirror_final = platform::FinalPath(source.mirror);
  Tree tree{source,
            options,
            encoders,
            walked,
            progress,
            found,
            platform::SameFileKey(top_level.folder_final),
            platform::SameFileKey(top_level.mirror_final),
            {}};
  auto earlier = walked->emplace(tree.source_key, source.folder);
  if (!earlier.second) {
    SayNotice(tree, "'" + source.folder + "' is the folder '" + earlier.first->second +
                        "' again: converted once");
    return false;
  }
  tree.above.push_back(tree.source_key);
  bool walks = !IsInSource(tree, source.mirror, top_level.mirror_final);
  if (walks) {
    top_level.in.emplace(source.folder);
    Listing listing = ListLevel(tree, top_level, &tree.dir_list);
    ReadNames(&listing, &top_level);
    WalkLevel(tree, top_level);
  }
  if (tree.Runs()) {
    DeleteScratch(&tree.file_list);
    DeleteScratch(&tree.dir_list);
  }
  if (found != nullptr) found->record_written = tree.record_written;
  return walks;
}
