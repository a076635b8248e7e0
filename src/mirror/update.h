// When --update keeps a copy: by the times of the copy and its photo, and
// once for the images of a folder that make one copy.
#ifndef WEBPMIRROR_UPDATE_H_
#define WEBPMIRROR_UPDATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "files.h"

// The step, in nanoseconds, in which a kind of file system (as
// platform::FileSystemOf names it) keeps modification times: FAT's 2 s,
// exFAT's 10 ms, HFS+'s and ISO 9660's second, NTFS's and SMB's 100 ns,
// and FAT's for a FUSE mount, which may be any of them; 1 for the others,
// and for one that cannot be told.
int64_t TimeStepOf(const std::string& file_system);

// How far apart, in FileVersion::modified's unit of unit_nanoseconds, the
// times of a photo and its copy may be and still be the same time: within
// the coarser step of the two file systems, as rsync's --modify-window.
int64_t SameTimeWindow(const std::string& photo_system, const std::string& copy_system,
                       int64_t unit_nanoseconds);

// The kind of file system of each volume that a walk meets
// (platform::FileSystemOf), read once for each.
class VolumeSystems {
 public:
  // That of volume (FileVersion::volume), of a file found at path.
  const std::string& Of(uint64_t volume, const std::string& path);

 private:
  std::unordered_map<uint64_t, std::string> systems_;  // by FileVersion::volume
};

// A copy of a mirror whose copies are dated is up to date when it is a
// regular file that has its photo's time, photo_time, within window:
// a photo edited since, or replaced by an older one, is newer or older.
// One too short to be a WebP file is not, whatever its time: what a power
// cut may leave of a copy that a system had not yet written.
bool HasPhotoTime(const platform::FileVersion& copy, int64_t photo_time, int64_t window);

// The copies of one mirror folder as --update judges them. Images whose
// names differ only in case or suffix make one copy: it is judged once,
// before any of them starts, since their encoders renew it.
class MirrorCopies {
 public:
  // dated: the mirror's copies have their photos' times, within the
  // window of their file systems (SameTimeWindow, of the kinds in
  // systems), and are whole wherever they are at their names; else they
  // are judged by IsUpToDate.
  MirrorCopies(const std::string& mirror, bool dated, VolumeSystems* systems);

  // Notes an image of the folder, in the order of its listing, with its
  // modification time and its file system's kind, as one that makes the
  // copy of that name.
  void Note(const std::string& copy, int64_t modified, const std::string& image_system);
  // Whether the copy of that name is kept, for the images noted for it;
  // false for one noted for none. The first time it is judged kept, its
  // size is added to *kept_bytes.
  bool Keeps(const std::string& copy, uint64_t* kept_bytes);
  // Whether a copy judged so far is there: then so is the mirror folder.
  bool FoundAny() const { return found_any_; }

 private:
  struct Group {
    int64_t newest_image = 0;  // modification time
    int64_t last_image = 0;    // of the last in the listing, whose copy it is
    std::string last_system;   // that one's file system's
    bool judged = false;
    bool kept = false;
  };
  bool Judge(const std::string& copy, const Group& group, uint64_t* kept_bytes);

  // Each copy is read by its path, or by its name in the folder once many
  // are: opening it costs two system calls, which a few path walks do not.
  std::string mirror_;
  std::optional<platform::OpenFolder> folder_;
  bool dated_;
  VolumeSystems* systems_;
  bool found_any_ = false;
  std::unordered_map<std::string, Group> groups_;  // by platform::SameFileKey of their path
};

#endif  // WEBPMIRROR_UPDATE_H_
