/*
 * Tests the rules for names and the listings of a folder: how a name splits into stem and suffix,
 * how a path is told to be a folder, and how a listing is written, counted and read back line by
 * line. The tests on files work in a Workspace of their own, and the rest on plain strings.
 */
#include "batch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.h"
#include "platform.h"

static std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  // Goes through the ReadLine under test, so carriage returns are dropped here too.
  for (std::string line; ReadLine(in, &line);) lines.push_back(line);
  return lines;
}

// Stem and suffix together give back the name: a.b.png is a and .b.png, and .png has an empty
// stem.
TEST(NameRules, SuffixFromFirstDotStemBeforeIt) {
  struct Case {
    const char* name;
    const char* suffix;
    const char* stem;
  } cases[] = {
      {"a.png", ".png", "a"}, {"a.b.png", ".b.png", "a"}, {"notes", "", "notes"}, {"x.", ".", "x"},
      {".png", ".png", ""},   {"a..jpg", "..jpg", "a"},   {"A.PNG", ".PNG", "A"}, {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuffixOf(c.name), c.suffix) << c.name;
    EXPECT_EQ(StemOf(c.name), c.stem) << c.name;
  }
}

class InFolder : public ::testing::Test {
 protected:
  Workspace ws;
};

TEST_F(InFolder, IsdirTellsFolderFileAndUnreadable) {
  ws.Folder("dir");
  ws.File("file");
  EXPECT_EQ(isdir(ws.At("dir")), 1);
  EXPECT_EQ(isdir(ws.At("file")), 0);
  // -1 stands apart from 0: nothing could be learned of the path, be it missing or below a plain
  // file.
  EXPECT_EQ(isdir(ws.At("missing")), -1);
  EXPECT_EQ(isdir(ws.At("file/below")), -1);
}

TEST_F(InFolder, CountLinesCountsAnUnterminatedLastLine) {
  struct Case {
    const char* bytes;
    int lines;
  } cases[] = {{"", 0}, {"a\n", 1}, {"a\nb", 2}, {"a\r\nb\r\n", 2}, {"\n\n", 2}};
  for (const Case& c : cases) {
    ws.File("list", c.bytes);
    EXPECT_EQ(CountLines(ws.At("list")), c.lines) << c.bytes;
  }
  // A missing list counts as an empty one, not as an error.
  EXPECT_EQ(CountLines(ws.At("missing")), 0);
}

TEST_F(InFolder, WriteListingSortsBytesAndLeavesOutHiddenNames) {
  // Byte order puts capitals before small letters, and ~ (0x7e) before the first byte of the
  // accented name (0xc3).
  for (const char* name : {"b.png", "C.png", "a", "\xc3\xa9.jpg", "~"}) ws.File(name);
  ws.Folder("sub");
  HideFile(ws.work(), "hidden.png");
  // The list goes beside the folder, not into it, or it could turn up in its own listing.
  ASSERT_TRUE(WriteListing(ws.work(), ws.At("../list")));
  EXPECT_EQ(ReadLines(ws.At("../list")),
            (std::vector<std::string>{"C.png", "a", "b.png", "sub", "~", "\xc3\xa9.jpg"}));
}

TEST_F(InFolder, WriteListingEmptiesTheScratchFileWhenTheFolderCannotBeListed) {
  ws.File("list", "stale\n");
  testing::internal::CaptureStderr();
  // A folder that cannot be listed still returns true, with the error told and the list left
  // empty: the stale name must not be taken for one of this folder's.
  EXPECT_TRUE(WriteListing(ws.At("missing"), ws.At("list")));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadLines(ws.At("list")), std::vector<std::string>{});
  EXPECT_NE(err.find("cannot list folder '" + ws.At("missing") + "'"), std::string::npos) << err;
}

TEST_F(InFolder, WriteListingFailsWhenTheScratchFileCannotBeWritten) {
  ws.Folder("list");  // a folder where the file should go
  testing::internal::CaptureStderr();
  // False is kept for the scratch file itself failing, unlike the folder in the test above.
  EXPECT_FALSE(WriteListing(ws.work(), ws.At("list")));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
}

TEST(ReadLine, DropsTheCarriageReturnOfAWindowsListing) {
  // The third line is only a line end and must come out as an empty line, not end the reading; the
  // last has no line end and still counts.
  std::istringstream in("a b\r\nc\n\r\nlast");
  std::string line;
  std::vector<std::string> lines;
  while (ReadLine(in, &line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a b", "c", "", "last"}));
}
