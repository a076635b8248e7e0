/*
 * Tests how a copy is judged from its first bytes and its size: CheckWebp tells a whole file from
 * one cut short or of another kind, and IsUpToDate adds the kind of file and its time to decide
 * whether the copy is kept.
 */
#include "copy.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_webp.h"

namespace {

using namespace std::string_literals;

TEST(Copy, WholeOnlyWithAWebpHeaderAndAsLongAsItSays) {
  std::string whole = FakeWebp("an image");
  // Bytes past the stated length do no harm, but one missing does. The WAVE case states 4 bytes
  // after the first 8, which fits its size of 12, so only its form rules it out. An empty head
  // means cut short at size 0, but not WebP at size 100.
  struct Case {
    const char* what;
    std::string head;
    uint64_t size;
    WebpCheck check;
  } cases[] = {
      {"whole", whole.substr(0, 12), whole.size(), WebpCheck::kWhole},
      {"longer than it says", whole.substr(0, 12), whole.size() + 5, WebpCheck::kWhole},
      {"one byte short", whole.substr(0, 12), whole.size() - 1, WebpCheck::kCutShort},
      {"the header alone", whole.substr(0, 12), 12, WebpCheck::kCutShort},
      {"shorter than a header", whole.substr(0, 7), 7, WebpCheck::kCutShort},
      {"empty", "", 0, WebpCheck::kCutShort},
      {"another RIFF form", "RIFF\x04\0\0\0WAVE"s, 12, WebpCheck::kNotWebp},
      {"no RIFF at all", "\x89PNG\r\n\x1a\n\0\0\0\r"s, 100, WebpCheck::kNotWebp},
      {"could not be read", "", 100, WebpCheck::kNotWebp},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckWebp(c.head, c.size), c.check) << c.what;
}

TEST(Copy, KeptByUpdateOnlyWhenAWholeRegularFileNotOlderThanItsImage) {
  // The rule: kept exactly when the output is a regular file, holds a whole
  // WebP file, and its time is the image's or later.
  std::string whole = FakeWebp("an image");
  struct Contents {
    const char* what;
    std::string bytes;
    bool regular;
    bool whole;
  } contents[] = {
      {"whole", whole, true, true},
      {"empty", "", true, false},
      {"cut short", whole.substr(0, whole.size() - 3), true, false},
      {"not WebP", "not a WebP file at all", true, false},
      {"a folder", "", false, false},
  };
  const int64_t image = 1000;
  for (const Contents& c : contents) {
    // Just before, at and just after the image's time: of the 15 pairs only the whole file at 1000
    // and 1001 is kept.
    for (int64_t output_time : {image - 1, image, image + 1}) {
      platform::FileVersion output;
      output.exists = true;
      output.regular = c.regular;
      // The size comes from all the bytes while only the header is handed over below, so a file
      // cut short shows by its size alone.
      output.size = c.bytes.size();
      output.modified = output_time;
      // Worked out from the table's own flags, not by CheckWebp, so the test does not lean on the
      // code it checks.
      bool kept = c.regular && c.whole && output_time >= image;
      EXPECT_EQ(IsUpToDate(output, c.bytes.substr(0, kWebpHeaderSize), image), kept)
          << c.what << ", output time " << output_time - image << " from the image's";
    }
  }
  // Left as built, it stands for an output that is not there.
  platform::FileVersion none;
  EXPECT_FALSE(IsUpToDate(none, "", image)) << "no output";
}

}  // namespace
