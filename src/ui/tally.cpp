/*
 * Builds the lines that sum up a run, a dry run or a watch from the counts in a Tally, and returns
 * them as strings without printing anything. The line builders put together phrases from shared
 * helpers for numbers, sizes and durations, so a figure reads the same in each of them. Nothing is
 * kept between calls.
 */
#include "tally.h"

#include <cmath>
#include <iomanip>
#include <sstream>

std::string Thousands(int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  // Commas go in from the right, so an insertion never shifts a place still to come: "1234567"
  // gets one at 4, then at 1. Stopping at 3 keeps "123456" from starting with a comma.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return (number < 0 ? "-" : "") + digits;
}

// value to decimals places.
static std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

// Three figures at most: one decimal below 10.
static std::string Figures(double value, const char* unit) {
  // From 9.95 on, one decimal would round up to "10.0", a fourth character for no gain: 9.94 gives
  // "9.9", 9.96 gives "10".
  return Fixed(value, value < 9.95 ? 1 : 0) + " " + unit;
}

std::string SizeText(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"kB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1000;
  // 999,700 bytes become 0.9997 MB, shown as "1.0 MB". The last unit has no next one, so beyond it
  // the number just grows past three figures.
  size_t unit = 0;
  // 999.7 kB would print as "1000 kB".
  while (value >= 999.5 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1000;
    ++unit;
  }
  return Figures(value, kUnits[unit]);
}

std::string DurationText(double seconds) {
  if (seconds < 9.95) return Figures(seconds, "s");
  // Rounded once, before the split into units, so 59.6 s reads "1 min 0 s" and not "60 s".
  long long whole = std::llround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  // Seconds are dropped here, not rounded: 7,199 s is "1 h 59 min".
  long long minutes = whole / 60;
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// ", 4 sharing their JPEG's copy", ", 12 left out by name" and ", 30 left
// out by their rating" where there were any.
static std::string LeftOut(const Tally& tally) {
  std::string text;
  if (tally.sharing == 1) text += ", 1 sharing its JPEG's copy";
  if (tally.sharing > 1) text += ", " + Thousands(tally.sharing) + " sharing their JPEG's copy";
  if (tally.left_out_by_name > 0) {
    text += ", " + Thousands(tally.left_out_by_name) + " left out by name";
  }
  if (tally.rated_below == 1) text += ", 1 left out by its rating";
  if (tally.rated_below > 1)
    text += ", " + Thousands(tally.rated_below) + " left out by their rating";
  return text;
}

static std::string ImagesText(int images) {
  return Thousands(images) + (images == 1 ? " image: " : " images: ");
}

std::string DryRunLine(const Tally& tally, bool deletes) {
  // Images left out by name or rating are not in this total, though LeftOut names them after it.
  std::string line = ImagesText(tally.to_convert + tally.kept + tally.sharing) +
                     Thousands(tally.to_convert) + " to convert, " + Thousands(tally.kept) +
                     " kept" + LeftOut(tally);
  return deletes ? line + ", " + Thousands(tally.deleted) + " to delete" : line;
}

std::string ResultLine(const Tally& tally, bool deletes, double seconds) {
  std::string line = ImagesText(tally.Images()) + Thousands(tally.converted) + " converted, " +
                     Thousands(tally.kept) + " kept, " + Thousands(tally.without_copy) +
                     " without a copy" + LeftOut(tally);
  if (deletes) line += ", " + Thousands(tally.deleted) + " deleted";
  line += "; " + SizeText(tally.image_bytes) + " into " + SizeText(tally.copy_bytes);
  // Without image bytes there is no share to tell, and the division would be by zero.
  if (tally.image_bytes > 0) {
    double share = static_cast<double>(tally.copy_bytes) / static_cast<double>(tally.image_bytes);
    line += " (" + Fixed(100 * share, 1) + "%)";
  }
  return line + " in " + DurationText(seconds);
}

std::string CopiesMadeText(int copies) {
  return Thousands(copies) + (copies == 1 ? " copy" : " copies") + " made";
}

std::string WatchLine(const Tally& before, const Tally& after, bool deletes, double seconds) {
  // Both tallies are running totals, so the differences are what happened between them.
  std::string line = "watched for " + DurationText(seconds) + ": " +
                     CopiesMadeText(after.converted - before.converted) + ", " +
                     Thousands(after.without_copy - before.without_copy) + " without a copy";
  if (deletes) line += ", " + Thousands(after.deleted - before.deleted) + " deleted";
  return line;
}

std::string PauseLine(int paused, int jobs) {
  // Widened before multiplying, so a large count cannot overflow int. 19 starts make 1,900 ms and
  // no line; 20 make "2.0 s".
  const int64_t milliseconds = int64_t{kPauseMilliseconds} * paused;
  if (milliseconds < 2000) return "";
  return "paused " + std::to_string(kPauseMilliseconds) + " ms after each of " + Thousands(paused) +
         " starts in subfolders (" + DurationText(static_cast<double>(milliseconds) / 1000) +
         "); -j " + std::to_string(jobs) + " runs " + std::to_string(jobs) +
         " at once without pausing";
}
