// The walk of one source folder: its top level, then each folder below in
// turn, each listed through a scratch list, and what --update keeps.
#ifndef WEBPMIRROR_WALK_H_
#define WEBPMIRROR_WALK_H_

#include <string>
#include <unordered_map>

#include "encoder.h"
#include "progress.h"
#include "quality.h"
#include "source.h"

struct WalkOptions {
  bool update = false;       // keep the copies that are up to date
  bool keeps_copies = true;  // with update: false when they were made at another quality
  bool recursive = false;    // every level below the top, not just one
  int quality = kDefaultQuality;
};

// The folders a run has converted, by platform::SameFileKey of their final
// path, with the path they were reached by: the sources, and with
// recursive every folder below them.
using WalkedFolders = std::unordered_map<std::string, std::string>;

// Converts the images of source into its mirror: every file of its top
// level, and the .png and .jpg files of each folder one level down (every
// level down with recursive); then deletes the scratch lists. A folder in
// walked is not converted again, and one reached through a link to a folder
// that holds it is left out: each is noticed. Reports what goes wrong, and
// counts the copies it keeps and the names it leaves out in progress.
// False when nothing went into the mirror: a folder converted already, or
// a mirror that links put into the source.
bool ConvertTree(const Source& source, const WalkOptions& options, Encoders* encoders,
                 WalkedFolders* walked, Progress* progress);

// How many images ConvertTree would be given, by the same rules, from the
// listings alone: no scratch list, folder or notice. The sources counted
// go into counted, as ConvertTree's into walked.
int CountImages(const Source& source, const WalkOptions& options, WalkedFolders* counted);

#endif  // WEBPMIRROR_WALK_H_
