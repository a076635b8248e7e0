// The command line: what the user asked for, or why it cannot be done.
#ifndef WEBPMIRROR_OPTIONS_H_
#define WEBPMIRROR_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "exif_copy.h"

struct Options {
  enum class Action { kRun, kHelp, kVersion, kRefuse };
  Action action = Action::kRun;
  bool wait = false;    // wait for every encoder; a problem makes the status 1
  bool quiet = false;   // hold the encoders' lines, shown only for an image without a copy; waits
  bool update = false;  // keep the copies that are up to date
  bool recursive = false;       // every level of subfolders, not just one
  bool dry_run = false;         // say what the run would do, and do nothing
  bool deletes = false;         // delete the copies that no image makes
  bool all_photos = false;      // in subfolders every photo's name, in any case
  std::optional<int> quality;   // cwebp's -q; none: as recorded with --update, else 10
  std::optional<int> max_side;  // a copy's longest side; none: --update's record, else full
  std::optional<int> jobs;      // encoders at once; none: the processors the run may use
  // Only photos rated this or more get copies, 1 to 5; none: as recorded
  // with --update, else every photo.
  std::optional<int> min_rating;
  // What of each photo's EXIF its copy keeps: --keep-location, --strip;
  // none: as recorded with --update, else all but the location.
  std::optional<ExifChoice> exif;
  // After the first pass, keep each mirror in step until stopped; implies
  // update.
  bool watch = false;
  // With watch: how often folders whose events cannot be trusted are
  // listed again, in seconds.
  int watch_interval = 30;
  std::vector<std::string> folders;  // none: the prompt asks for one
  std::string refusal;               // for kRefuse, one line: "unknown option '--x'"
};

// The arguments after the program's name, left to right: the first help,
// version or refusal decides; "--" ends the options.
Options ParseOptions(const std::vector<std::string>& args);

// What --help prints.
std::string UsageText();

// What --version prints.
std::string VersionText();

#endif  // WEBPMIRROR_OPTIONS_H_
