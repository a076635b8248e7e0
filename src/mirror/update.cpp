/*
 * Decides whether --update leaves a copy as it is. Note gathers the images of a folder into groups
 * by the copy they make, and Keeps judges a group on its first call and repeats that answer
 * afterwards. So the images of a copy must all be noted before it is first asked about: a later
 * note changes the group but not the answer.
 */
#include "update.h"

#include <algorithm>

#include "batch.h"
#include "copy.h"

namespace {

struct Step {
  const char* name;
  int64_t nanoseconds;
};
// FUSE does not say which file system it serves: exFAT and FAT keep 10 ms
// to 2 s there, so it has FAT's step, rsync's usual --modify-window=2.
const Step kSteps[] = {
    {"vfat", 2000000000},    {"msdos", 2000000000}, {"fat", 2000000000}, {"fat12", 2000000000},
    {"fat16", 2000000000},   {"fat32", 2000000000}, {"exfat", 10000000}, {"hfsplus", 1000000000},
    {"iso9660", 1000000000}, {"ntfs", 100},         {"cifs", 100},       {"fuse", 2000000000},
};

}  // namespace

int64_t TimeStepOf(const std::string& file_system) {
  // The names in the table are lower case and are matched whole.
  const std::string name = Lowered(file_system);
  for (const Step& step : kSteps) {
    if (name == step.name) return step.nanoseconds;
  }
  return 1;
}

int64_t SameTimeWindow(const std::string& photo_system, const std::string& copy_system,
                       int64_t unit_nanoseconds) {
  int64_t step = std::max(TimeStepOf(photo_system), TimeStepOf(copy_system));
  // In units of 100 ns, FAT's step gives 2000000000 / 100 = 20000000. A step of 1 ns divides to 0
  // and is raised to 1, which HasPhotoTime takes as equal times only.
  return std::max<int64_t>(1, step / unit_nanoseconds);
}

bool HasPhotoTime(const platform::FileVersion& copy, int64_t photo_time, int64_t window) {
  if (!copy.exists || !copy.regular || copy.size < kSmallestWebpSize) return false;
  int64_t apart =
      copy.modified > photo_time ? copy.modified - photo_time : photo_time - copy.modified;
  // Strictly less: with a window of 2 s, a photo of 3.9 s matches a copy kept as 2 s, but one of 4
  // s does not.
  return apart < window;
}

const std::string& VolumeSystems::Of(uint64_t volume, const std::string& path) {
  auto known = systems_.find(volume);
  if (known != systems_.end()) return known->second;
  // The reference stays good as more volumes are added, since a rehash does not move the map's
  // elements.
  return systems_.emplace(volume, platform::FileSystemOf(path)).first->second;
}

MirrorCopies::MirrorCopies(const std::string& mirror, bool dated, VolumeSystems* systems)
    : mirror_(mirror), dated_(dated), systems_(systems) {}

void MirrorCopies::Note(const std::string& copy, int64_t modified,
                        const std::string& image_system) {
  // For a copy already noted this adds nothing and finds its group, which the lines below bring up
  // to date. Images of times 50 and then 40 leave newest_image 50 and last_image 40.
  auto noted = groups_.emplace(platform::SameFileKey(platform::JoinPath(mirror_, copy)),
                               Group{modified, modified, image_system});
  Group& group = noted.first->second;
  group.newest_image = std::max(group.newest_image, modified);
  group.last_image = modified;
  group.last_system = image_system;
}

bool MirrorCopies::Keeps(const std::string& copy, uint64_t* kept_bytes) {
  auto noted = groups_.find(platform::SameFileKey(platform::JoinPath(mirror_, copy)));
  if (noted == groups_.end()) return false;
  Group& group = noted->second;
  if (!group.judged) {
    group.kept = Judge(copy, group, kept_bytes);
    group.judged = true;
  }
  return group.kept;
}

bool MirrorCopies::Judge(const std::string& copy, const Group& group, uint64_t* kept_bytes) {
  const size_t kCopiesWorthAnOpen = 16;
  // Counts the copies noted, not those judged: with 17 the folder is opened at the first
  // judgement, with 16 each goes by its path.
  if (!folder_ && groups_.size() > kCopiesWorthAnOpen) folder_.emplace(mirror_);
  const std::string path = platform::JoinPath(mirror_, copy);
  platform::FileVersion version = folder_ ? folder_->VersionOf(copy) : platform::VersionOf(path);
  if (!version.exists) return false;
  // Set for a copy that is then not kept too, since its being there already shows the folder.
  found_any_ = true;
  bool kept = false;
  if (dated_) {
    // A copy at its name is a finished one: nothing of it is read.
    kept = HasPhotoTime(version, group.last_image,
                        SameTimeWindow(group.last_system, systems_->Of(version.volume, path),
                                       platform::kTimeUnitNanoseconds));
  } else {
    // Only a regular file is read: a pipe of that name would hold the run.
    std::string head;
    if (version.regular) {
      head = folder_ ? folder_->ReadStart(copy, kWebpHeaderSize)
                     : platform::ReadRegularStart(path, kWebpHeaderSize);
    }
    kept = IsUpToDate(version, head, group.newest_image);
  }
  if (kept) *kept_bytes += version.size;
  return kept;
}
