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

// What a record holds: "quality N" on a line. None for a text that holds
// no quality.
std::string RecordText(int quality);
std::optional<int> RecordedQuality(const std::string& text);

// The quality in the record of source's mirror; none without one.
std::optional<int> ReadRecord(const Source& source);
// Writes the record; false with *error set.
bool WriteRecord(const Source& source, int quality, std::string* error);

struct QualityPlan {
  int quality = kDefaultQuality;  // what this run's encoders make
  int made_at = kDefaultQuality;  // what the copies were made at, as recorded
  bool keeps_copies = true;       // --update may keep copies: made at this quality
  bool writes_record = false;     // once the run has ended, the record says quality
};

// For a run that asked for given (none: not asked), of a mirror whose record
// says recorded (none: no record, or one that says nothing). Asked for, it
// is the quality; else --update keeps what the copies were made at, and
// other runs make the quality they always made. The record follows the
// copies it describes; a mirror without one is left without one.
QualityPlan PlanQuality(std::optional<int> given, std::optional<int> recorded, bool update);

#endif  // WEBPMIRROR_QUALITY_H_
