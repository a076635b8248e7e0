#include "quality.h"

#include <gtest/gtest.h>

TEST(Quality, TakesPlainNumbersFromZeroToHundredAsCwebpDoes) {
  struct Case {
    const char* text;
    std::optional<int> quality;
  } cases[] = {{"0", 0},     {"10", 10}, {"100", 100},       {"007", 7}, {"101", {}},
               {"1000", {}}, {"-1", {}}, {"+5", {}},         {"", {}},   {"5.5", {}},
               {" 5", {}},   {"5x", {}}, {"99999999999", {}}};
  for (const Case& c : cases) EXPECT_EQ(QualityOf(c.text), c.quality) << "'" << c.text << "'";
}

TEST(Quality, ARecordReadsBackAsWrittenAndOneWithoutAQualityAsNone) {
  for (int quality : {0, 10, 100}) {
    EXPECT_EQ(RecordOf(RecordText(quality, false, 0)).quality, quality);
    EXPECT_TRUE(RecordOf(RecordText(quality, false, 0)).upright);
    EXPECT_FALSE(RecordOf(RecordText(quality, false, 0)).all_photos);
    EXPECT_TRUE(RecordOf(RecordText(quality, true, 0)).all_photos);
  }
  EXPECT_FALSE(RecordOf("quality 50\ncopies upright\n").all_photos) << "a record from before it";
  EXPECT_EQ(RecordOf("quality 50\r\n").quality, std::nullopt) << "not as written";
  EXPECT_EQ(RecordOf("").quality, std::nullopt);
  EXPECT_EQ(RecordOf("quality 500\n").quality, std::nullopt);
  EXPECT_EQ(RecordOf("notes\nquality 50\n").quality, 50);
  EXPECT_FALSE(RecordOf("quality 50\n").upright) << "a record from before upright copies";
  EXPECT_FALSE(RecordOf("quality 50\ncopies upright?\n").upright);
}

TEST(Quality, AskedForItIsMadeAndRecordedElseUpdateMakesWhatTheCopiesWereMadeAt) {
  // The copies were made at the record's quality, or at 10 without one.
  // --update keeps a copy only when it was made at the quality this run
  // makes, and that of a photo stored turned only when the record says the
  // copies are upright. The record is written where it would say
  // something new: another quality, or upright for the first time.
  const std::optional<int> none;
  const Record no_record, old_10{10, false}, upright_10{10, true}, upright_50{50, true};
  struct Case {
    const char* what;
    int quality;
    std::optional<int> given;
    Record record;
    bool update, keeps, keeps_pictured, writes;
  } cases[] = {
      {"a plain run, no record", 10, none, no_record, false, true, false, true},
      {"a plain --update, no record", 10, none, no_record, true, true, false, true},
      {"asked for, no record", 50, 50, no_record, false, false, false, true},
      {"asked for 10, no record", 10, 10, no_record, true, true, false, true},
      {"--update keeps the record's", 50, none, upright_50, true, true, true, false},
      {"asked for the record's", 50, 50, upright_50, true, true, true, false},
      {"asked for another", 70, 70, upright_50, true, false, true, true},
      {"a plain run makes 10 and says so", 10, none, upright_50, false, false, true, true},
      {"a plain run, record says 10", 10, none, upright_10, false, true, true, false},
      {"--update of a record from before upright copies", 10, none, old_10, true, true, false,
       true},
  };
  for (const Case& c : cases) {
    QualityPlan plan = PlanQuality(c.given, std::nullopt, false, c.record, c.update);
    EXPECT_EQ(plan.quality, c.quality) << c.what;
    EXPECT_EQ(plan.keeps_copies, c.keeps) << c.what;
    EXPECT_EQ(plan.keeps_pictured, c.keeps_pictured) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
  }
}

TEST(Quality, AllPhotosAskedForIsRecordedAndKeptByUpdateAlone) {
  // As the quality: asked for, it is made and recorded; --update keeps
  // what the record says; a run without either goes back to .png and .jpg,
  // and its record says so.
  const Record exact{10, true, false}, all{10, true, true};
  struct Case {
    const char* what;
    Record record;
    bool asked, update, all_photos, writes;
  } cases[] = {
      {"asked for, none recorded", exact, true, false, true, true},
      {"asked for, recorded", all, true, true, true, false},
      {"--update keeps it", all, false, true, true, false},
      {"--update of an exact mirror", exact, false, true, false, false},
      {"a plain run of an all-photos mirror", all, false, false, false, true},
  };
  for (const Case& c : cases) {
    QualityPlan plan = PlanQuality(std::nullopt, std::nullopt, c.asked, c.record, c.update);
    EXPECT_EQ(plan.all_photos, c.all_photos) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
    EXPECT_TRUE(plan.keeps_copies) << c.what;
  }
}

TEST(Quality, TheMaxSizeIsRecordedAndKeptByUpdateAndAnotherRemakesEveryCopy) {
  // A record without a size is one of copies of each photo's own size.
  EXPECT_EQ(RecordOf(RecordText(10, false, 1600)).max_side, 1600);
  EXPECT_EQ(RecordOf(RecordText(10, true, 0)).max_side, 0);
  EXPECT_EQ(RecordText(10, false, 0), "quality 10\ncopies upright\n") << "as before the option";
  EXPECT_EQ(RecordOf("quality 10\ncopies upright\nmax size 0\n").max_side, 0) << "not a size";
  const Record full{10, true, false, 0}, at_1600{10, true, false, 1600};
  struct Case {
    const char* what;
    Record record;
    std::optional<int> asked;
    int max_side;
    bool update, keeps, writes;
    std::string reason;  // of --update's notice, where it makes every copy again
  } cases[] = {
      {"asked for, full size recorded", full, 1600, 1600, true, false, true,
       "its copies are full size, this run makes them at most 1600 pixels a side"},
      {"--update keeps the recorded size", at_1600, std::nullopt, 1600, true, true, false, ""},
      {"asked for the recorded size", at_1600, 1600, 1600, true, true, false, ""},
      {"asked for another", at_1600, 800, 800, true, false, true,
       "its copies are at most 1600 pixels a side, this run makes them at most 800 pixels a "
       "side"},
      {"a plain run goes back to full size", at_1600, std::nullopt, 0, false, false, true, ""},
  };
  for (const Case& c : cases) {
    QualityPlan plan = PlanQuality(std::nullopt, c.asked, false, c.record, c.update);
    EXPECT_EQ(plan.max_side, c.max_side) << c.what;
    EXPECT_EQ(plan.keeps_copies, c.keeps) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
    if (!c.reason.empty()) {
      EXPECT_EQ(RemakeReason(plan), c.reason) << c.what;
    }
  }
  // Both at once, in one line.
  QualityPlan both = PlanQuality(50, 1600, false, full, true);
  EXPECT_EQ(RemakeReason(both),
            "its copies were made at quality 10 and are full size, this run makes 50, at most "
            "1600 pixels a side");
}
