// What becomes of each entry of a folder that the walk lists: the one rule
// that the run, its count ahead, the dry run and --delete all follow.
#ifndef WEBPMIRROR_ENTRIES_H_
#define WEBPMIRROR_ENTRIES_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch.h"
#include "files.h"

enum class Fate {
  kConvert,     // an image: to the encoder, into its copy, unless --update keeps that
  kEnter,       // a folder that the walk goes into
  kNotRegular,  // a pipe or a device would hold an encoder forever: skipped, reported
  kNearMiss,    // an image but for the case of its suffix, or a .jpeg: left out, counted
  kLeftOut,     // no image at its level: left out in silence
};

// Whether name is a folder that a NAS or a system keeps beside photos, in
// any case: Synology's @eaDir (its thumbnails), @SynoEAStream, #recycle
// and #snapshot, QNAP's .@__thumb, Windows' $RECYCLE.BIN and System
// Volume Information. Hidden as a dot-folder is, or should be.
bool IsSystemFolder(const std::string& name);

// At the top level every entry that is not a folder or a sidecar (whose
// photo's copy reads it) is converted, and every other one, even one whose
// status cannot be read, is a folder; below it
// only the files whose names rule takes are (.png and .jpg by the exact
// one), and folders only with recursive. With recursive, a system folder
// is left out wherever it is.
Fate FateOf(const std::string& name, const platform::PathStatus& status, bool top_level,
            bool recursive, NameRule rule);

// Whether FateOf needs the status of name: below the top level without
// recursive, only an image's.
bool NeedsStatus(const std::string& name, bool top_level, bool recursive, NameRule rule);

// A name's copy in the mirror folder: the name up to its first "." and ".webp".
std::string CopyName(const std::string& name);

// The names of a folder by platform::SameFileKey, which two names share
// when the file system takes them for one.
using NameKeys = std::unordered_set<std::string>;

// The copies that the JPEGs among a level's names make, by key: every
// one at the top level, the ones rule takes below it.
NameKeys JpegCopies(const std::vector<std::string>& names, bool top_level, NameRule rule);

// Whether the image name is a raw that shares the copy of a JPEG of the
// same name but the suffix (a camera's RAW+JPEG): the JPEG, the camera's
// own rendering, makes it, whatever the order of the listing.
bool SharesJpegCopy(const std::string& name, const NameKeys& jpeg_copies);

// The XMP sidecars among a level's names (IsSidecarName), by the name
// made small.
using Sidecars = std::unordered_map<std::string, std::string>;
Sidecars SidecarsAmong(const std::vector<std::string>& names);

// The name of the photo name's sidecar among sidecars, in any case, the
// first that SidecarNamesOf gives; "" for none.
std::string SidecarOf(const std::string& name, const Sidecars& sidecars);

// Whether --delete deletes an entry of a mirror folder: a plain file (no
// link) whose name CopyName could give, and that none of made, the copies
// of its source folder's images, is.
bool IsStrayCopy(const std::string& name, bool plain_file, const NameKeys& made);

#endif  // WEBPMIRROR_ENTRIES_H_
