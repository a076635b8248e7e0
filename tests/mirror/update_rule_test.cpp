#include <gtest/gtest.h>

#include "update.h"

namespace {

TEST(UpdateRule, ACopyIsUpToDateWhenItHasItsPhotosTimeToTheCoarserFileSystem) {
  // rsync's quick check with its --modify-window: times within the step
  // of the coarser file system are one time. Nanoseconds here.
  const int64_t s = 1000000000;
  EXPECT_EQ(TimeStepOf("vfat"), 2 * s);
  EXPECT_EQ(TimeStepOf("FAT32"), 2 * s) << "as Windows names it";
  EXPECT_EQ(TimeStepOf("exFAT"), s / 100);
  EXPECT_EQ(TimeStepOf("NTFS"), 100);
  EXPECT_EQ(TimeStepOf("fuse"), 2 * s) << "exFAT or FAT through FUSE, as likely as NTFS";
  EXPECT_EQ(TimeStepOf("ext4"), 1);
  EXPECT_EQ(TimeStepOf(""), 1);
  struct Case {
    const char* what;
    const char *photo_system, *copy_system;
    int64_t unit;  // of the times, in nanoseconds
    int64_t copy_time;
    bool kept;
  } cases[] = {
      {"the same time", "ext4", "ext4", 1, 10 * s, true},
      {"a nanosecond later: the photo edited", "ext4", "ext4", 1, 10 * s + 1, false},
      {"older: replaced by an older photo", "ext4", "ext4", 1, 9 * s, false},
      {"a copy on FAT, rounded up", "ext4", "vfat", 1, 10 * s + s, true},
      {"a copy on FAT, rounded down", "ext4", "vfat", 1, 10 * s - s, true},
      {"two seconds off on FAT", "ext4", "vfat", 1, 12 * s, false},
      {"a photo on FAT", "vfat", "ext4", 1, 10 * s + s, true},
      {"a copy on a FUSE mount that keeps seconds", "ext4", "fuse", 1, 10 * s + s, true},
      {"Windows' unit, the same", "NTFS", "NTFS", 100, 10 * s / 100, true},
      {"Windows' unit, one step on", "NTFS", "NTFS", 100, 10 * s / 100 + 1, false},
  };
  for (const Case& c : cases) {
    platform::FileVersion copy;
    copy.exists = copy.regular = true;
    copy.size = 1000;
    copy.modified = c.copy_time;
    int64_t window = SameTimeWindow(c.photo_system, c.copy_system, c.unit);
    EXPECT_EQ(HasPhotoTime(copy, 10 * s / c.unit, window), c.kept) << c.what;
  }
  platform::FileVersion folder;
  folder.exists = folder.folder = true;
  folder.modified = 10 * s;
  EXPECT_FALSE(HasPhotoTime(folder, 10 * s, 1)) << "not a regular file";
  EXPECT_FALSE(HasPhotoTime(platform::FileVersion{}, 0, 1)) << "no copy";
  // No WebP file is shorter than 25 bytes: its RIFF header (12), a chunk's
  // header (8) and the smallest image header, VP8L's (5). Shorter: what a
  // power cut left of a copy not yet on the disk.
  platform::FileVersion cut = folder;
  cut.folder = false;
  cut.regular = true;
  for (auto [size, kept] : {std::pair{0, false}, {24, false}, {25, true}}) {
    cut.size = static_cast<uint64_t>(size);
    EXPECT_EQ(HasPhotoTime(cut, 10 * s, 1), kept) << size << " bytes";
  }
}

}  // namespace
