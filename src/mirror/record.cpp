/*
 * Turns a mirror's record into text and back, and works out from it what a run makes and which
 * copies it may keep. ReadRecord supplies the record for PlanMirror, whose plan holds the recorded
 * settings beside the new ones. RecordBeforeCopies derives from that plan the cautious record for
 * the time of the run, while plan.record is the one for its end. RecordText and RecordOf share one
 * line format, so a line added to one needs its twin in the other.
 */
#include "record.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <sstream>

#include "copy_size.h"
#include "files.h"

std::optional<int> QualityOf(const std::string& text) {
  // The limit of three digits keeps std::stoi from overflowing, and the digit test refuses signs
  // and spaces: "007" gives 7, "101" and "-1" give none.
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int quality = std::stoi(text);
  if (quality > 100) return std::nullopt;
  return quality;
}

std::string RecordPath(const Source& source) { return source.mirror + ".webpmirror"; }

namespace {

const char kJpegCopyLine[] = "jpeg copy ";
const char kMinRatingLine[] = "min rating ";
const char kRatedBelowLine[] = "rated below ";
// Far past a line for each of a million RAW+JPEG pairs.
const size_t kMostRecordBytes = size_t{64} << 20;

// Paired by index with kExifChoices: a new choice goes at the same place in both, or the record
// names the wrong one.
const char* const kExifLines[] = {"exif without location", "exif with location", "exif stripped"};
const ExifChoice kExifChoices[] = {ExifChoice::kWithoutLocation, ExifChoice::kWithLocation,
                                   ExifChoice::kNone};

const char* ExifLine(ExifChoice choice) {
  for (size_t i = 0; i < std::size(kExifChoices); ++i) {
    if (kExifChoices[i] == choice) return kExifLines[i];
  }
  return kExifLines[0];
}

// What the copies of choice are, for the line that names it.
std::string ExifText(ExifChoice choice) {
  switch (choice) {
    case ExifChoice::kWithLocation:
      return "with EXIF and where they were taken";
    case ExifChoice::kNone:
      return "without EXIF";
    default:
      return "with EXIF but not where they were taken";
  }
}

// A "rated below T P" line into rated_below; a line of anything else
// but a time and a path is passed over.
void ReadRatedBelow(const std::string& line, DatedPaths* rated_below) {
  const char* const start = line.data() + std::strlen(kRatedBelowLine);
  const char* const end = line.data() + line.size();
  int64_t time = 0;
  const auto [past, error] = std::from_chars(start, end, time);
  // The order matters: *past may be read only once past is known to lie before end. The path
  // starts after one space and runs to the end of the line, so "rated below 1700 a/b c.jpg" gives
  // time 1700 and path "a/b c.jpg".
  if (error != std::errc() || past == start || past + 1 >= end || *past != ' ') return;
  (*rated_below)[std::string(past + 1, end)] = time;
}

// Whether copies of choice carry XMP: all but kNone's.
bool Describes(ExifChoice choice) { return choice != ExifChoice::kNone; }

// Whether this run's copies keep what the recorded ones keep of their
// photos: their EXIF, and their XMP where they keep any.
bool KeepsMetadataAsMade(const MirrorPlan& plan) {
  // Copies without EXIF never carry XMP, so for kNone a record that does not say "copies
  // described" is no reason to make them again.
  return plan.exif == plan.made_exif && (plan.made_described || !Describes(plan.exif));
}

}  // namespace

// Values at their defaults write no line, so an empty record gives "". The set and the map are
// sorted, so equal records give equal text, which PlanMirror relies on when it compares two of
// them.
std::string RecordText(const Record& record) {
  std::string text;
  if (record.quality) text += "quality " + std::to_string(*record.quality) + "\n";
  if (record.upright) text += "copies upright\n";
  if (record.all_photos) text += "all photos\n";
  if (record.max_side > 0) text += "max size " + std::to_string(record.max_side) + "\n";
  if (record.exif) text += std::string(ExifLine(*record.exif)) + "\n";
  if (record.described) text += "copies described\n";
  if (record.dated) text += "copies dated\n";
  if (record.mixed) text += "copies mixed\n";
  if (record.ended) text += "run ended\n";
  for (const std::string& copy : record.jpeg_copies) text += kJpegCopyLine + copy + "\n";
  if (record.min_rating > 0) text += kMinRatingLine + std::to_string(record.min_rating) + "\n";
  for (const auto& [photo, time] : record.rated_below) {
    text += kRatedBelowLine + std::to_string(time) + " " + photo + "\n";
  }
  return text;
}

Record RecordOf(const std::string& text) {
  Record record;
  std::istringstream lines(text);
  bool quality_read = false;
  for (std::string line; std::getline(lines, line);) {
    // Only the first quality line counts, even a malformed one: after "quality x" a later "quality
    // 80" is ignored and the quality stays none.
    if (line.rfind("quality ", 0) == 0 && !quality_read) {
      record.quality = QualityOf(line.substr(8));
      quality_read = true;
    }
    if (line == "copies upright") record.upright = true;
    if (line == "all photos") record.all_photos = true;
    if (line.rfind("max size ", 0) == 0) record.max_side = MaxSideOf(line.substr(9)).value_or(0);
    for (size_t i = 0; i < std::size(kExifLines); ++i) {
      if (line == kExifLines[i]) record.exif = kExifChoices[i];
    }
    if (line == "copies described") record.described = true;
    if (line == "copies dated") record.dated = true;
    if (line == "copies mixed") record.mixed = true;
    if (line == "run ended") record.ended = true;
    if (line.rfind(kJpegCopyLine, 0) == 0) {
      record.jpeg_copies.insert(line.substr(std::strlen(kJpegCopyLine)));
    }
    // Takes exactly one digit from 1 to 5; "min rating 0" and "min rating 12" are passed over and
    // leave the rating as it was.
    if (line.size() == std::strlen(kMinRatingLine) + 1 && line.rfind(kMinRatingLine, 0) == 0 &&
        line.back() >= '1' && line.back() <= '5') {
      record.min_rating = line.back() - '0';
    }
    if (line.rfind(kRatedBelowLine, 0) == 0) ReadRatedBelow(line, &record.rated_below);
  }
  return record;
}

Record ReadRecord(const Source& source) {
  // Read at its own size: a buffer of the most it may be would be filled
  // first, on every run.
  const std::string path = RecordPath(source);
  // The cap also makes the cast to size_t below lossless where size_t has 32 bits.
  const uint64_t size = std::min<uint64_t>(platform::VersionOf(path).size, kMostRecordBytes);
  return RecordOf(platform::ReadRegularStart(path, static_cast<size_t>(size)));
}

bool WriteRecord(const Source& source, const Record& record, std::string* error) {
  return platform::WriteWhole(RecordPath(source), RecordText(record), error);
}

MirrorPlan PlanMirror(std::optional<int> given, std::optional<int> given_max_side, bool all_photos,
                      const Record& record, bool update, std::optional<ExifChoice> given_exif,
                      std::optional<int> given_min_rating) {
  MirrorPlan plan;
  // With 80 recorded and none given, --update plans 80 and may keep the copies; another run stays
  // at the default 10, which differs from made_at and so clears keeps_copies.
  plan.made_at = record.quality.value_or(kDefaultQuality);
  if (given) {
    plan.quality = *given;
  } else if (update) {
    plan.quality = plan.made_at;
  }
  plan.made_max_side = record.max_side;
  if (given_max_side) {
    plan.max_side = *given_max_side;
  } else if (update) {
    plan.max_side = plan.made_max_side;
  }
  // Copies made before there was a choice have no EXIF.
  plan.made_exif = record.exif.value_or(ExifChoice::kNone);
  if (given_exif) {
    plan.exif = *given_exif;
  } else if (update && record.exif) {
    plan.exif = *record.exif;
  }
  plan.made_described = record.described;
  plan.made_mixed = record.mixed;
  // Needs the quality, size, EXIF and XMP fields above already set. The rating is left out on
  // purpose: a new one changes which photos have copies, not how those are made.
  plan.keeps_copies = plan.quality == plan.made_at && plan.max_side == plan.made_max_side &&
                      KeepsMetadataAsMade(plan) && !record.mixed;
  plan.keeps_pictured = record.upright && !record.mixed;
  plan.all_photos = all_photos || (update && record.all_photos);
  plan.compares_dates = record.dated;
  // Filled by position, so these values must follow the order of Record's first six fields. The
  // last is dated: true if it was before, or if this run keeps no old copy.
  plan.record = Record{plan.quality,  true,      plan.all_photos,
                       plan.max_side, plan.exif, record.dated || !update || !plan.keeps_copies};
  if (given_min_rating) {
    plan.min_rating = *given_min_rating;
  } else if (update) {
    plan.min_rating = record.min_rating;
  }
  plan.ratings_known = plan.min_rating == record.min_rating;
  plan.record.min_rating = plan.min_rating;
  plan.record.described = Describes(plan.exif);
  plan.record.ended = true;
  // Until a walk says which they are now.
  plan.record.jpeg_copies = record.jpeg_copies;
  // The recorded photos were rated below the old minimum only, so under another one the list
  // proves nothing and is dropped.
  if (plan.ratings_known) plan.record.rated_below = record.rated_below;
  plan.writes_record = RecordText(plan.record) != RecordText(record);
  return plan;
}

// With before {a, b, c}, made {a} and alone {b}, the result is {a, c}: c stays because the walk
// did not find its raw alone. A copy in made stays even if alone has it too.
CopyPaths JpegCopiesAfter(const CopyPaths& before, const CopyPaths& made, const CopyPaths& alone) {
  CopyPaths after = made;
  for (const std::string& copy : before) {
    if (alone.count(copy) == 0) after.insert(copy);
  }
  return after;
}

Record RecordBeforeCopies(const MirrorPlan& plan, const Record& made, bool mirror_exists) {
  Record before = plan.record;
  // Until then its encoders' part files may be left in the mirror.
  before.ended = false;
  if (!mirror_exists) return before;
  // Until the run ends, the copies there are those it made beside those it
  // has not reached: what is true of both.
  before.upright = made.upright && before.upright;
  before.dated = made.dated && before.dated;
  before.described = made.described && before.described;
  // If copies made at 80 are being replaced at 10 and the run is killed, the record says quality
  // 10 but mixed, so the next --update keeps none of them. The record for the end of the run
  // leaves mixed false, which clears it.
  before.mixed = made.mixed || plan.quality != plan.made_at ||
                 plan.max_side != plan.made_max_side || !KeepsMetadataAsMade(plan);
  // Copies of photos now rated below may still be there, uncounted.
  before.min_rating = made.min_rating;
  before.rated_below = made.rated_below;
  return before;
}

// Meant for a plan whose keeps_copies is false; otherwise made and makes stay empty and the
// sentence has gaps. From quality 80 with EXIF stripped to 10 without location it reads "its
// copies were made at quality 80 and are without EXIF, this run makes 10, with EXIF but not where
// they were taken".
std::string RemakeReason(const MirrorPlan& plan) {
  // The settings can all match and the copies still be remade, because an unended run already
  // recorded the new settings; only the mixed mark is left to explain it.
  if (plan.made_mixed && plan.quality == plan.made_at && plan.max_side == plan.made_max_side &&
      KeepsMetadataAsMade(plan)) {
    return "a run that was making its copies otherwise did not end";
  }
  std::string made, makes;
  if (plan.quality != plan.made_at) {
    made = "were made at quality " + std::to_string(plan.made_at);
    makes = std::to_string(plan.quality);
  }
  if (plan.max_side != plan.made_max_side) {
    made += (made.empty() ? "are " : " and are ") + MaxSideText(plan.made_max_side);
    makes += (makes.empty() ? "them " : ", ") + MaxSideText(plan.max_side);
  }
  if (plan.exif != plan.made_exif) {
    made += (made.empty() ? "are " : " and are ") + ExifText(plan.made_exif);
    makes += (makes.empty() ? "them " : ", ") + ExifText(plan.exif);
  } else if (!KeepsMetadataAsMade(plan)) {
    made += (made.empty() ? "are " : " and are ") + std::string("without XMP");
    makes += (makes.empty() ? "them " : ", ") +
             std::string("with what their XMP, IPTC and sidecars say");
  }
  return "its copies " + made + ", this run makes " + makes;
}
