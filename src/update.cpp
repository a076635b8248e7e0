/*
 * Decides whether a copy carries its photo's modification time, allowing for file systems that
 * store times coarsely. The names of both file systems give a step each, the coarser one becomes a
 * window in the caller's time unit, and the two times are compared against that window.
 */
#include "update.h"

#include <algorithm>
#include <cctype>

namespace {

struct Step {
  const char* name;
  int64_t nanoseconds;
};
const Step kSteps[] = {
    {"vfat", 2000000000},  {"msdos", 2000000000}, {"fat", 2000000000},  {"fat12", 2000000000},
    {"fat16", 2000000000}, {"fat32", 2000000000}, {"exfat", 10000000}, {"hfsplus", 1000000000},
    {"iso9660", 1000000000}, {"ntfs", 100},       {"fuseblk", 100},    {"cifs", 100},
};

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

int64_t TimeStepOf(const std::string& file_system) {
  const std::string name = Lowered(file_system);
  for (const Step& step : kSteps) {
    if (name == step.name) return step.nanoseconds;
  }
  return 1;
}

int64_t SameTimeWindow(const std::string& photo_system, const std::string& copy_system,
                       int64_t unit_nanoseconds) {
  int64_t step = std::max(TimeStepOf(photo_system), TimeStepOf(copy_system));
  // A unit larger than the step divides to 0, and HasPhotoTime's strict comparison would then
  // reject even equal times.
  return std::max<int64_t>(1, step / unit_nanoseconds);
}

bool HasPhotoTime(const platform::FileVersion& copy, int64_t photo_time, int64_t window) {
  if (!copy.exists || !copy.regular) return false;
  int64_t apart = copy.modified > photo_time ? copy.modified - photo_time : photo_time - copy.modified;
  return apart < window;
}
