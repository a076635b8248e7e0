/*
 * Checks how names are sorted into kinds of photo, how a folder's list is written and how its
 * lines are counted and read back. The name and line tests are tables of plain values; the others
 * work on real files in a workspace. WriteListing gives its result twice, as text in the returned
 * Listing and as the content of a scratch file that the caller owns and may use for several
 * folders in turn, so the tests compare both.
 */
#include "batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "files.h"
#include "harness.h"

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(NameRules, SuffixFromFirstDotStemBeforeIt) {
  struct Case {
    const char* name;
    const char* suffix;
    const char* stem;
  } cases[] = {
      {"a.png", ".png", "a"}, {"a.b.png", ".b.png", "a"}, {"notes", "", "notes"}, {"x.", ".", "x"},
      {".png", ".png", ""},   {"a..jpg", "..jpg", "a"},   {"A.PNG", ".PNG", "A"}, {"", "", ""},
  };
  // Stem and suffix split the name without loss: in each row, the two joined give the name again.
  for (const Case& c : cases) {
    EXPECT_EQ(SuffixOf(c.name), c.suffix) << c.name;
    EXPECT_EQ(StemOf(c.name), c.stem) << c.name;
  }
}

TEST(NameRules, ANearMissIsAPhotosSuffixButExactlyPngOrJpg) {
  // Converted in a subfolder: exactly ".png" or ".jpg" after the first dot.
  // A near miss would be, but for case, or is ".jpeg", ".heic", ".heif",
  // ".hif" or a raw's in any case.
  struct Case {
    const char* name;
    bool near_miss;
  } cases[] = {
      {"a.png", false},       {"a.jpg", false},        {"IMG_0001.JPG", true}, {"a.PNG", true},
      {"a.Jpg", true},        {"a.jpeg", true},        {"a.JPEG", true},       {"a.gif", false},
      {"a.b.PNG", false},     {"a.png.JPG", false},    {"noext", false},       {"a.jpe", false},
      {"a.Ã©png", false},     {"IMG_0001.HEIC", true}, {"a.heif", true},       {"a.Hif", true},
      {"IMG_0001.CR3", true}, {"DSC_0002.nef", true},  {"a.Dng", true},        {"a.raw.txt", false},
  };
  // The suffix counts from the first dot, so a.b.PNG has the suffix .b.PNG and is no near miss,
  // although its last part differs from .png only in case.
  for (const Case& c : cases) EXPECT_EQ(IsNearMiss(c.name), c.near_miss) << c.name;
}

TEST(NameRules, AllPhotosTakesEveryPhotosLastSuffixInAnyCaseRawsAmongThem) {
  struct Case {
    const char* name;
    bool converted, raw, jpeg;
  } cases[] = {
      {"IMG_0001.JPG", true, false, true},   {"a.jpeg", true, false, true},
      {"IMG_0001.CR3", true, true, false},   {"a.b.ARW", true, true, false},
      {"DSC_1.nef", true, true, false},      {"a.RAF", true, true, false},
      {"a.dng.txt", false, false, false},    {"cr2", false, false, false},
      {"IMG_0002.HEIC", true, false, false}, {"a.png", true, false, false},
  };
  // Here the last suffix decides, so a.b.ARW is a raw and a.dng.txt is no photo. A name without a
  // dot, such as cr2, has no suffix to match. HEIC and PNG are converted but are neither raw nor
  // JPEG.
  for (const Case& c : cases) {
    EXPECT_EQ(IsConverted(c.name, NameRule::kAllPhotos), c.converted) << c.name;
    EXPECT_EQ(IsRawName(c.name), c.raw) << c.name;
    EXPECT_EQ(IsJpegName(c.name), c.jpeg) << c.name;
  }
}

class InFolder : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
  Workspace ws;
};

TEST_F(InFolder, IsdirTellsFolderFileAndUnreadable) {
  ws.Folder("dir");
  ws.File("file");
  EXPECT_EQ(isdir(platform::StatusOf(ws.At("dir"))), 1);
  EXPECT_EQ(isdir(platform::StatusOf(ws.At("file"))), 0);
  EXPECT_EQ(isdir(platform::StatusOf(ws.At("missing"))), -1);
  // A path that leads through a plain file gives -1, as a missing one does. Since -1 is true in a
  // condition just like 1, callers have to compare the value.
  EXPECT_EQ(isdir(platform::StatusOf(ws.At("file/below"))), -1);
}

TEST(CountLines, CountsAnUnterminatedLastLine) {
  struct Case {
    const char* text;
    int lines;
  } cases[] = {{"", 0}, {"a\n", 1}, {"a\nb", 2}, {"a\r\nb\r\n", 2}, {"\n\n", 2}};
  // A last line without a newline still counts, so "a\nb" has two lines, while empty text has
  // none. A carriage return adds no line.
  for (const Case& c : cases) EXPECT_EQ(CountLines(c.text), c.lines) << c.text;
}

TEST_F(InFolder, WriteListingSortsBytesAndLeavesOutHiddenNames) {
  for (const char* name : {"b.png", "C.png", "a", "\xc3\xa9.jpg", "~"}) ws.File(name);
  ws.Folder("sub");
  HideFile(ws.work(), "hidden.png");
  // The scratch file lies outside the folder being listed; inside it, it could turn up in its own
  // list.
  platform::ScratchFile scratch(ws.At("../list"));
  Listing listing = WriteListing(platform::OpenFolder(ws.work()), &scratch);
  ASSERT_TRUE(listing.written);
  EXPECT_EQ(listing.problems, std::vector<std::string>{});
  // The order is that of unsigned bytes: C is 0x43, a is 0x61, ~ is 0x7e and the accented letter
  // starts with 0xc3. Compared as signed characters, that last name would come first.
  const char expected[] = "C.png\na\nb.png\nsub\n~\n\xc3\xa9.jpg\n";
  EXPECT_EQ(listing.text, expected);
  EXPECT_EQ(ReadBytes(ws.At("../list")), expected) << "the scratch file holds the list too";
  EXPECT_THAT(listing.folders, ElementsAre("sub")) << "only the folder is known to be one";
}

// Each list is the folder's alone, whether the one before was longer or
// shorter: what the file holds after each is that list.
TEST_F(InFolder, WriteListingLeavesEachListWholeInTheScratchFileItKeepsOpen) {
  ws.File("long/a-long-name.png");
  ws.File("long/another-long-name.png");
  ws.File("short/b.png");
  platform::ScratchFile scratch(ws.At("list"));
  // The list grows from 6 bytes to 38 and shrinks to 6 again. Without cutting the file, 32 bytes
  // of the long list would remain after the last one.
  for (const char* folder : {"short", "long", "short"}) {
    Listing listing = WriteListing(platform::OpenFolder(ws.At(folder)), &scratch);
    const std::string expected =
        std::string(folder) == "long" ? "a-long-name.png\nanother-long-name.png\n" : "b.png\n";
    EXPECT_EQ(listing.text, expected) << folder;
    // Read by path while the scratch file is still open, so the list must have reached the file by
    // the time WriteListing returns.
    EXPECT_EQ(ReadBytes(ws.At("list")), expected) << folder;
  }
  std::string error;
  EXPECT_TRUE(scratch.Remove(&error)) << error;
  EXPECT_FALSE(platform::StatusOf(ws.At("list")).read) << "removed at the end";
}

TEST_F(InFolder, WriteListingEmptiesTheScratchFileWhenTheFolderCannotBeListed) {
  ws.File("list", "stale\n");
  platform::ScratchFile scratch(ws.At("list"));
  Listing listing = WriteListing(platform::OpenFolder(ws.At("missing")), &scratch);
  // A folder that cannot be listed is a problem to report, but the writing itself succeeded. The
  // stale line must go, or a reader of the file would take it for this folder's list.
  EXPECT_TRUE(listing.written);
  EXPECT_EQ(listing.text, "");
  EXPECT_EQ(ReadBytes(ws.At("list")), "");
  EXPECT_THAT(listing.problems,
              ElementsAre(StartsWith("cannot list folder '" + ws.At("missing") + "': ")));
}

TEST_F(InFolder, WriteListingFailsWhenTheScratchFileCannotBeWritten) {
  ws.Folder("list");  // a folder where the file should go
  platform::ScratchFile scratch(ws.At("list"));
  Listing listing = WriteListing(platform::OpenFolder(ws.work()), &scratch);
  // The folder itself can be listed, so the one problem comes from the scratch file. Only the
  // start of the message is compared, as the rest is the reason for the failure.
  EXPECT_FALSE(listing.written);
  EXPECT_THAT(listing.problems, ElementsAre(StartsWith("cannot write '" + ws.At("list") + "': ")));
}

TEST(ReadLine, DropsTheCarriageReturnOfAWindowsListing) {
  std::istringstream in("a b\r\nc\n\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (ReadLine(in, &line)) lines.push_back(line);
  // The third line holds only a carriage return and comes back empty, without ending the loop. The
  // last line is returned although no newline follows it.
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "c", "", "last"}));
}
