// What a run did with its images, told in one line at the end of a run
// that waited, since the lines that said it have scrolled away.
#ifndef WEBPMIRROR_TALLY_H_
#define WEBPMIRROR_TALLY_H_

#include <cstdint>
#include <string>

struct Tally {
  int converted = 0;  // an encoder made a whole copy
  int kept = 0;       // --update kept an up-to-date copy
  int without_copy = 0;
  int left_out_by_name = 0;  // a subfolder's near-miss names
  int sharing = 0;           // raws whose JPEG of the same name makes their copy
  int rated_below = 0;       // photos left out by --min-rating
  uint64_t image_bytes = 0;  // of the images with a copy
  uint64_t copy_bytes = 0;   // of their copies, each once
  int to_convert = 0;        // by a dry run or a count: images for the encoder
  int deleted = 0;           // by --delete: copies and folders (a dry run: to delete)
  int paused = 0;            // starts in folders below the top that a pause followed

  int Images() const { return converted + kept + without_copy + sharing; }
  // What the progress counts done: the images, and those their rating left
  // out, which the count ahead of the run counts among them.
  int Done() const { return Images() + rated_below; }
};

// "1,000 images: 995 converted, 3 kept, 2 without a copy; 412 MB into
// 9.8 MB (2.4%) in 2 min 31 s", with ", 4 sharing their JPEG's copy",
// ", 12 left out by name" and ", 30 left out by their rating" after the
// counts where there were any, then ", 3 deleted" with --delete.
std::string ResultLine(const Tally& tally, bool deletes, double seconds);

// What a dry run ends with: "1,000 images: 995 to convert, 5 kept", with
// the raws sharing a copy and ", 12 left out by name" where there were any and ", 3 to delete" with
// --delete.
std::string DryRunLine(const Tally& tally, bool deletes);

// What a watch ends with, of what it did after its first pass: "watched
// for 2 h 5 min: 312 copies made, 1 without a copy", then ", 4 deleted"
// with --delete.
std::string WatchLine(const Tally& before, const Tally& after, bool deletes, double seconds);
// "1 copy made", "1,200 copies made".
std::string CopiesMadeText(int copies);

// The pause after each start in a folder below the top, without -j.
const int kPauseMilliseconds = 100;

// What paused starts cost a run that ran jobs encoders at once, where they
// cost 2 s or more: "paused 100 ms after each of 1,000 starts in
// subfolders (100 s); -j 8 runs 8 at once without pausing". "" below.
std::string PauseLine(int paused, int jobs);

// 1234567 as "1,234,567".
std::string Thousands(int64_t number);
// Bytes in SI units, three figures at most: "512 B", "9.8 MB", "412 MB".
std::string SizeText(uint64_t bytes);
// "4.2 s", "31 s", "2 min 31 s", "1 h 5 min".
std::string DurationText(double seconds);

#endif  // WEBPMIRROR_TALLY_H_
