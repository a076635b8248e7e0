// When --update keeps a copy: by the times of the copy and its photo.
#ifndef WEBPMIRROR_UPDATE_H_
#define WEBPMIRROR_UPDATE_H_

#include <cstdint>
#include <string>

#include "files.h"

// The step, in nanoseconds, in which a kind of file system (as
// platform::FileSystemOf names it) keeps modification times: FAT's 2 s,
// exFAT's 10 ms, HFS+'s and ISO 9660's second, NTFS's and SMB's 100 ns;
// 1 for the others, and for one that cannot be told.
int64_t TimeStepOf(const std::string& file_system);

// How far apart, in FileVersion::modified's unit of unit_nanoseconds, the
// times of a photo and its copy may be and still be the same time: within
// the coarser step of the two file systems, as rsync's --modify-window.
int64_t SameTimeWindow(const std::string& photo_system, const std::string& copy_system,
                       int64_t unit_nanoseconds);

// A copy of a mirror whose copies are dated is up to date when it is a
// regular file that has its photo's time, photo_time, within window:
// a photo edited since, or replaced by an older one, is newer or older.
bool HasPhotoTime(const platform::FileVersion& copy, int64_t photo_time, int64_t window);

#endif  // WEBPMIRROR_UPDATE_H_
