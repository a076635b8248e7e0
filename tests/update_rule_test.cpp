#include <gtest/gtest.h>

#include <string>

#include "fake_webp.h"
#include "files.h"
#include "harness.h"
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
  EXPECT_EQ(TimeStepOf("ext4"), 1);
  EXPECT_EQ(TimeStepOf(""), 1);
  struct Case {
    const char* what;
    // FAT appears on either side, since the coarser step counts whichever file has it.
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
      {"Windows' unit, the same", "NTFS", "NTFS", 100, 10 * s / 100, true},
      {"Windows' unit, one step on", "NTFS", "NTFS", 100, 10 * s / 100 + 1, false},
  };
  for (const Case& c : cases) {
    platform::FileVersion copy;
    copy.exists = copy.regular = true;
    copy.modified = c.copy_time;
    // The window is exclusive: on FAT it is 2 s, so 1 s off either way matches and 2 s off does
    // not. In units of 100 ns the NTFS step is 1, so one unit off already differs.
    int64_t window = SameTimeWindow(c.photo_system, c.copy_system, c.unit);
    EXPECT_EQ(HasPhotoTime(copy, 10 * s / c.unit, window), c.kept) << c.what;
  }
  platform::FileVersion folder;
  folder.exists = folder.folder = true;
  // Exactly the photo's time, so only the file's type can make the check fail.
  folder.modified = 10 * s;
  EXPECT_FALSE(HasPhotoTime(folder, 10 * s, 1)) << "not a regular file";
  EXPECT_FALSE(HasPhotoTime(platform::FileVersion{}, 0, 1)) << "no copy";
}

TEST(MirrorCopies, JudgesACopyOnceForTheImagesThatMakeItByTheLastWhenDatedElseByTheNewest) {
  // a.jpg and a.png make one copy, a.webp: the last in the listing wins,
  // its encoder writing last. Dated copies have its time; undated ones are
  // whole and no older than the newest of them.
  Workspace ws;
  ws.File("m/a.webp", FakeWebp("a"));
  ws.File("m/b.webp", "RIFF cut short");
  for (const char* copy : {"m/a.webp", "m/b.webp"}) SetModified(ws.At(copy), 100);
  const int64_t at = platform::VersionOf(ws.At("m/a.webp")).modified;
  const int64_t unit_second = 1000000000 / platform::kTimeUnitNanoseconds;
  struct Case {
    const char* what;
    bool dated;
    int64_t jpg, png;  // the images' times, noted in this order
    bool kept;
  } cases[] = {
      {"dated, the last has its time", true, at + unit_second, at, true},
      {"dated, only an earlier one has", true, at, at - unit_second, false},
      {"undated, the newest is not newer", false, at - unit_second, at, true},
      {"undated, one is newer", false, at + unit_second, at - unit_second, false},
  };
  for (const Case& c : cases) {
    MirrorCopies copies(ws.At("m"), c.dated, 1);
    copies.Note("a.webp", c.jpg);
    copies.Note("a.webp", c.png);
    copies.Note("b.webp", at);
    uint64_t kept_bytes = 0;
    EXPECT_EQ(copies.Keeps("a.webp", &kept_bytes), c.kept) << c.what;
    EXPECT_EQ(copies.Keeps("a.webp", &kept_bytes), c.kept) << c.what << ", again";
    EXPECT_EQ(kept_bytes, c.kept ? FakeWebp("a").size() : 0u) << c.what << ": counted once";
    EXPECT_EQ(copies.Keeps("b.webp", &kept_bytes), c.dated) << "a dated copy is not read";
    EXPECT_FALSE(copies.Keeps("c.webp", &kept_bytes)) << "no image makes it";
  }
}

}  // namespace
