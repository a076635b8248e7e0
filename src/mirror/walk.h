// The walk of one source folder: its top level, then each folder below in
// turn, and what becomes of each entry. The run, its count ahead and the
// dry run are one walk that does different things with what it finds.
#ifndef WEBPMIRROR_WALK_H_
#define WEBPMIRROR_WALK_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "batch.h"
#include "encoder.h"
#include "progress.h"
#include "record.h"
#include "source.h"

enum class WalkMode {
  kRun,     // lists through scratch lists, makes folders, starts encoders
  kDryRun,  // says on standard output what the run would convert and delete
  kCount,   // counts the images that the run will be given, in silence
};

// What a pass of a watch holds a walk to; a plain run has neither.
struct WalkLimits {
  // The folders below the top that it goes into; none: every one.
  std::function<bool(const std::string& folder)> enters;
  // Whether a photo, of its size and the later of its and its sidecar's
  // times, is whole and may be handed out now; none: every one.
  std::function<bool(const std::string& photo, uint64_t size, int64_t newest)> whole;
};

struct WalkOptions {
  WalkMode mode = WalkMode::kRun;
  bool update = false;       // keep the copies that are up to date
  bool keeps_copies = true;  // with update: false when they were made at another quality
  // With update: false for copies made before those of photos stored
  // turned were upright.
  bool keeps_pictured = true;
  bool recursive = false;             // every level below the top, not just one
  NameRule names = NameRule::kExact;  // the photos of the levels below the top
  bool deletes = false;               // delete the copies that no image makes
  bool paced = true;  // a pause after each start below the top; -j paces by its bound alone
  int quality = kDefaultQuality;
  int max_side = 0;                                // the longest side of a copy; 0: its photo's own
  ExifChoice exif = ExifChoice::kWithoutLocation;  // what of its photo's EXIF a copy keeps
  // With update: the copies have their photos' times, and are whole
  // wherever they are at their names.
  bool compares_dates = false;
  // Written beside the mirror before the first encoder starts.
  std::optional<Record> record_before_copies;
  // The record does not say that the run before ended: it may have left
  // part files in the mirror folders.
  bool removes_left_parts = true;
  // With update: the copies that JPEGs made for raws of their names, as
  // recorded; a raw alone does not keep such a copy.
  CopyPaths jpeg_copies;
  // Only photos rated this or more (RatingOf) are handed out; 0: all.
  int min_rating = 0;
  // With min_rating: the copies there are of photos rated so, and
  // rated_below holds the photos left out by a run at that rating, which
  // are left out unread while they are as new as it says.
  bool ratings_known = true;
  DatedPaths rated_below;
  WalkLimits limits;  // with update
};

// What a walk found of a camera's RAW+JPEG pairs, by their copies' paths
// below the mirror ("/" between folders): the copies that JPEGs make for
// raws of their names, and those of the raws alone; and the photos it
// left out by their rating.
struct WalkFindings {
  CopyPaths jpeg_copies;
  CopyPaths raws_alone;
  DatedPaths rated_below;
  bool record_written = false;  // the record before the copies, which the run's own must follow
};

// The folders a walk has reached, by platform::SameFileKey of their final
// path, with the path they were reached by: the sources, and with
// recursive every folder below them.
using WalkedFolders = std::unordered_map<std::string, std::string>;

// Walks source into its mirror, each mirror folder rid first of the part
// files that killed runs left there where options say they may have:
// every file of its top level, and the
// photos (by options.names) of each folder one level down (every level
// down with recursive); then deletes the scratch lists. A folder in walked is not
// walked again, and one reached through a link to a folder that holds it
// is left out: each is noticed. With deletes, the copies in each mirror
// folder that no image of its source folder makes go, and so do mirror
// folders of source folders that are gone, once nothing else is in them.
// Reports what goes wrong, and counts what becomes of each image in
// progress's tally (the count: each image in to_convert). False when
// nothing went into the mirror: a folder walked already, or a mirror that
// links put into the source. What it finds of RAW+JPEG pairs and ratings
// goes into found, where it is given.
bool WalkTree(const Source& source, const WalkOptions& options, Encoders* encoders,
              WalkedFolders* walked, Progress* progress, WalkFindings* found = nullptr);

#endif  // WEBPMIRROR_WALK_H_
