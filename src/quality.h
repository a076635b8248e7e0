// The quality a mirror's copies are made at, and the record of it kept
// beside the mirror, so that a rerun makes new copies as the others were
// made and never keeps copies made at another.
#ifndef WEBPMIRROR_QUALITY_H_
#define WEBPMIRROR_QUALITY_H_

#include <optional>
#include <string>

#include "source.h"

// cwebp's -q, from 0 to 100, when none is asked for or recorded.
const int kDefaultQuality = 10;

// The number text gives, from 0 to 100 in plain digits, as cwebp takes it.
std::optional<int> QualityOf(const std::string& text);

// The record of a source's mirror: {parent}/{name}_lin/{name}.webpmirror,
// beside the mirror folder and never among the copies.
std::string RecordPath(const Source& source);

// What a record says: the quality the copies were made at, whether those
// of photos stored turned show them upright, as every copy made since the
// record said so does, whether the photos of subfolders were every
// photo's name (--all-photos), and the longest side of a copy.
struct Record {
  std::optional<int> quality;  // none: no record, or one that gives none
  bool upright = false;
  bool all_photos = false;
  int max_side = 0;  // 0: each photo's own, as made before any other was asked
};

// A record's text: "quality N", "copies upright", with all_photos "all
// photos" and with a max_side "max size N", a line each.
std::string RecordText(int quality, bool all_photos, int max_side);
Record RecordOf(const std::string& text);

// The record of source's mirror; an empty one when there is none.
Record ReadRecord(const Source& source);
// Writes the record of copies made at quality, of all photos or not, at
// most max_side a side; false with *error set.
bool WriteRecord(const Source& source, int quality, bool all_photos, int max_side,
                 std::string* error);

struct QualityPlan {
  int quality = kDefaultQuality;  // what this run's encoders make
  int made_at = kDefaultQuality;  // what the copies were made at, as recorded
  int max_side = 0;               // the longest side of this run's copies; 0: each photo's own
  int made_max_side = 0;          // that of the copies, as recorded
  bool keeps_copies = true;       // --update may keep copies: made at this quality and size
  // --update may keep the copies of photos that need a picture: the record
  // says they are upright. Those made before are sideways.
  bool keeps_pictured = true;
  bool all_photos = false;     // the photos of subfolders are every photo's name
  bool writes_record = false;  // once the run has ended, the record says all this
};

// For a run that asked for given and given_max_side (none: not asked),
// and for all photos or not, of a mirror with record. Asked for, it is the
// quality; else --update keeps what the copies were made at, and other
// runs make the quality they always made. The size and all photos,
// likewise: asked for, or kept by --update. The record follows the copies
// it describes, and once the run has made them it says they are upright.
QualityPlan PlanQuality(std::optional<int> given, std::optional<int> given_max_side,
                        bool all_photos, const Record& record, bool update);

// Why --update makes every copy of a mirror again: what its copies were
// made at and what plan makes, of quality and size, where they differ.
std::string RemakeReason(const QualityPlan& plan);

#endif  // WEBPMIRROR_QUALITY_H_
