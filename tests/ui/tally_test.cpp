#include "tally.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(Tally, WritesNumbersSizesAndTimesAsPeopleReadThem) {
  // Numbers with a comma every three digits; sizes in SI units (1 kB is
  // 1,000 bytes) with three figures at most, one decimal below 10; times
  // to a tenth below 10 s, then whole seconds, minutes and seconds, hours
  // and minutes.
  struct Number {
    int64_t number;
    const char* text;
  } numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
  for (const Number& c : numbers) EXPECT_EQ(Thousands(c.number), c.text);
  struct Size {
    uint64_t bytes;
    const char* text;
  } sizes[] = {
      {0, "0 B"},          {999, "999 B"},           {1000, "1.0 kB"},   {9949, "9.9 kB"},
      {9950, "10 kB"},     {412000000, "412 MB"},    {999499, "999 kB"}, {999500, "1.0 MB"},
      {9800000, "9.8 MB"}, {5000000000000, "5.0 TB"}};
  for (const Size& c : sizes) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
  struct Duration {
    double seconds;
    const char* text;
  } durations[] = {
      {0, "0.0 s"},        {4.24, "4.2 s"},     {9.96, "10 s"},          {31.4, "31 s"},
      {59.6, "1 min 0 s"}, {151, "2 min 31 s"}, {3599.4, "59 min 59 s"}, {3900, "1 h 5 min"}};
  for (const Duration& c : durations) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

TEST(Tally, SaysWhatBecameOfTheImagesInOneLine) {
  Tally tally;
  tally.converted = 995;
  tally.kept = 3;
  tally.without_copy = 2;
  tally.image_bytes = 412000000;
  tally.copy_bytes = 9800000;
  EXPECT_EQ(ResultLine(tally, false, 151),
            "1,000 images: 995 converted, 3 kept, 2 without a copy; 412 MB into 9.8 MB (2.4%) in "
            "2 min 31 s");
  tally.left_out_by_name = 12;
  EXPECT_EQ(ResultLine(tally, false, 151),
            "1,000 images: 995 converted, 3 kept, 2 without a copy, 12 left out by name; 412 MB "
            "into 9.8 MB (2.4%) in 2 min 31 s");
  // No bytes in: no share of them.
  EXPECT_EQ(ResultLine(Tally{0, 0, 1, 0, 0, 0}, false, 0.31),
            "1 image: 0 converted, 0 kept, 1 without a copy; 0 B into 0 B in 0.3 s");
  // With --delete the deletions follow the counts, none included.
  tally.deleted = 4;
  EXPECT_EQ(ResultLine(tally, true, 151),
            "1,000 images: 995 converted, 3 kept, 2 without a copy, 12 left out by name, 4 "
            "deleted; 412 MB into 9.8 MB (2.4%) in 2 min 31 s");
  EXPECT_THAT(ResultLine(Tally{}, true, 1), HasSubstr("0 without a copy, 0 deleted; "));
  // Those --min-rating left out are no images of the count, as those left
  // out by name.
  tally.rated_below = 1;
  EXPECT_THAT(ResultLine(tally, true, 151),
              StartsWith("1,000 images: 995 converted, 3 kept, 2 without a copy, 12 left out by "
                         "name, 1 left out by its rating, 4 deleted; "));
  tally.rated_below = 3000;
  EXPECT_THAT(ResultLine(tally, false, 151), HasSubstr(", 3,000 left out by their rating; "));
}

TEST(Tally, ADryRunSaysWhatItWouldConvertKeepAndDelete) {
  Tally tally;
  tally.to_convert = 1;
  EXPECT_EQ(DryRunLine(tally, false), "1 image: 1 to convert, 0 kept");
  tally.to_convert = 1200;
  tally.kept = 3;
  tally.left_out_by_name = 2;
  EXPECT_EQ(DryRunLine(tally, false), "1,203 images: 1,200 to convert, 3 kept, 2 left out by name");
  tally.deleted = 7;
  EXPECT_EQ(DryRunLine(tally, true),
            "1,203 images: 1,200 to convert, 3 kept, 2 left out by name, 7 to delete");
  EXPECT_EQ(DryRunLine(Tally{}, true), "0 images: 0 to convert, 0 kept, 0 to delete");
  tally.rated_below = 2;
  EXPECT_EQ(
      DryRunLine(tally, false),
      "1,203 images: 1,200 to convert, 3 kept, 2 left out by name, 2 left out by their rating");
}

TEST(Tally, SaysWhatThePausesCostOnceTheyCostTwoSeconds) {
  // 100 ms a start: 19 starts are 1.9 s, 20 are 2 s.
  struct Case {
    int paused, jobs;
    std::string line;
  } cases[] = {
      {0, 8, ""},
      {19, 8, ""},
      {20, 4,
       "paused 100 ms after each of 20 starts in subfolders (2.0 s); -j 4 runs 4 at once "
       "without pausing"},
      {1000, 8,
       "paused 100 ms after each of 1,000 starts in subfolders (1 min 40 s); -j 8 runs 8 "
       "at once without pausing"},
  };
  for (const Case& c : cases) EXPECT_EQ(PauseLine(c.paused, c.jobs), c.line) << c.paused;
}

TEST(Tally, AWatchEndsWithWhatItDidAfterItsFirstPass) {
  Tally before;
  before.converted = 100;  // the first pass's, not the watch's
  before.kept = 50;
  before.without_copy = 1;
  Tally after = before;
  after.converted += 312;
  after.kept += 5000;  // every pass keeps copies again: not a thing the watch did
  after.without_copy += 2;
  after.deleted += 4;
  EXPECT_EQ(WatchLine(before, after, true, 7500),
            "watched for 2 h 5 min: 312 copies made, 2 without a copy, 4 deleted");
  after.converted = before.converted + 1;
  EXPECT_EQ(WatchLine(before, after, false, 4.2),
            "watched for 4.2 s: 1 copy made, 2 without a copy");
}
