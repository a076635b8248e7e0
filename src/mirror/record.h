// The record of how a mirror's copies were made, kept beside the mirror:
// their quality, size, photos, EXIF and dates, so that a rerun makes new
// copies as the others were made and never keeps copies made otherwise.
#ifndef WEBPMIRROR_RECORD_H_
#define WEBPMIRROR_RECORD_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "exif_copy.h"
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
// photo's name (--all-photos), the longest side of a copy, what of their
// photos' EXIF they keep, whether every copy has its photo's
// modification time and was moved to its name once finished, whether
// some copies may be made otherwise, by a run that replaced them and did
// not end, which copies JPEGs made for raws of their names, the rating a
// photo needs for a copy, and the photos left out by theirs.
using CopyPaths = std::set<std::string>;  // below the mirror, "/" between folders
// Photos by their paths below their source folder, "/" between folders,
// with the later of their own and their sidecar's modification times.
using DatedPaths = std::map<std::string, int64_t>;
struct Record {
  std::optional<int> quality;  // none: no record, or one that gives none
  bool upright = false;
  bool all_photos = false;
  int max_side = 0;  // 0: each photo's own, as made before any other was asked
  // None: made before copies kept any, as kNone's.
  std::optional<ExifChoice> exif;
  bool dated = false;
  bool mixed = false;
  // A camera's RAW+JPEG often has one time: once its JPEG is gone, its
  // copy's time cannot tell the raw that it was not made of it.
  CopyPaths jpeg_copies{};
  int min_rating = 0;  // 0: every photo has its copy
  // Rated below min_rating when they were as new as that: left out, unread,
  // by a rerun at that rating.
  DatedPaths rated_below{};
  // The copies carry what their photos' XMP, IPTC and sidecars say of them,
  // as those of every choice but kNone do since they could.
  bool described = false;
  // The run that made the copies ended, and with it their encoders: it
  // left no part file in the mirror. None before records said so.
  bool ended = false;
};

// A record's text, a line each: "quality N", "copies upright", with
// all_photos "all photos", with a max_side "max size N", the EXIF as
// "exif without location", "exif with location" or "exif stripped",
// "copies dated", "copies mixed", "run ended", "jpeg copy P" for each of jpeg_copies,
// with a min_rating "min rating N", "rated below T P" for each of
// rated_below, and "copies described" after the EXIF's line.
std::string RecordText(const Record& record);
Record RecordOf(const std::string& text);

// The record of source's mirror; an empty one when there is none.
Record ReadRecord(const Source& source);
// Writes source's record; false with *error set.
bool WriteRecord(const Source& source, const Record& record, std::string* error);

struct MirrorPlan {
  int quality = kDefaultQuality;  // what this run's encoders make
  int made_at = kDefaultQuality;  // what the copies were made at, as recorded
  int max_side = 0;               // the longest side of this run's copies; 0: each photo's own
  int made_max_side = 0;          // that of the copies, as recorded
  bool keeps_copies = true;       // --update may keep copies: made at this quality and size
  // --update may keep the copies of photos that need a picture: the record
  // says they are upright. Those made before are sideways.
  bool keeps_pictured = true;
  bool all_photos = false;  // the photos of subfolders are every photo's name
  ExifChoice exif = ExifChoice::kWithoutLocation;       // what this run's copies keep
  ExifChoice made_exif = ExifChoice::kWithoutLocation;  // what the copies keep, as recorded
  bool made_described = true;  // the copies carry XMP where they keep metadata, as recorded
  // --update judges copies by their photos' times: every copy was dated.
  bool compares_dates = false;
  bool made_mixed = false;  // the record says some copies may be made otherwise
  int min_rating = 0;       // the rating a photo needs for a copy; 0: none
  // The copies and the photos left out were judged at min_rating: a copy
  // kept is of a photo rated so, and the record's rated_below holds.
  bool ratings_known = true;
  bool writes_record = false;  // once the run has ended, the record says all this
  Record record;               // what it then says
};

// For a run that asked for given, given_max_side and given_exif (none:
// not asked), and for all photos or not, of a mirror with record. Copies
// that keep metadata but were made before they carried XMP are made again. Asked
// for, it is the quality; else --update keeps what the copies were made
// at, and other runs make the quality they always made. The size, the EXIF
// and all photos, likewise: asked for, or kept by --update (a record from
// before copies kept EXIF: made again with it). The record follows the
// copies it describes: once the run has made them it says they are
// upright, and dated unless --update kept copies of a record that did not
// say so. A mixed record keeps no copy.
// The rating a photo needs, likewise, but that another does not make the
// copies again: the photos are rated again.
MirrorPlan PlanMirror(std::optional<int> given, std::optional<int> given_max_side, bool all_photos,
                      const Record& record, bool update,
                      std::optional<ExifChoice> given_exif = std::nullopt,
                      std::optional<int> given_min_rating = std::nullopt);

// The copies of a mirror's RAW+JPEG pairs once a walk of it has found
// those that JPEGs made (made) and the raws alone (alone, their copies):
// the ones made, and those recorded before (before) of the raws that the
// walk did not find alone, in folders it did not reach among them.
CopyPaths JpegCopiesAfter(const CopyPaths& before, const CopyPaths& made, const CopyPaths& alone);

// The record written before a run makes its first copy, so that a run
// that never ends (interrupted, killed, its disk full) leaves one that
// says what its copies are: none when made, the record there, says what
// plan's does, but that the run ended. Beside a mirror that was there, it
// says only what is true of the copies made before too (upright, dated),
// and that they are mixed where those were made at another quality, size
// or EXIF, or were mixed; it keeps the rating they were judged at until
// the run has judged them.
Record RecordBeforeCopies(const MirrorPlan& plan, const Record& made, bool mirror_exists);

// Why --update makes every copy of a mirror again: what its copies were
// made at and what plan makes, of quality, size and EXIF, where they
// differ; or that a run which was making them otherwise did not end.
std::string RemakeReason(const MirrorPlan& plan);

#endif  // WEBPMIRROR_RECORD_H_
