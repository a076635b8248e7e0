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
  for (int quality : {0, 10, 100}) EXPECT_EQ(RecordedQuality(RecordText(quality)), quality);
  EXPECT_EQ(RecordedQuality("quality 50\r\n"), std::nullopt) << "not as written";
  EXPECT_EQ(RecordedQuality(""), std::nullopt);
  EXPECT_EQ(RecordedQuality("quality 500\n"), std::nullopt);
  EXPECT_EQ(RecordedQuality("notes\nquality 50\n"), 50);
}

TEST(Quality, AskedForItIsMadeAndRecordedElseUpdateMakesWhatTheCopiesWereMadeAt) {
  // The copies were made at the record's quality, or at 10 without one.
  // --update keeps a copy only when it was made at the quality this run
  // makes. The record changes only where it would say something new, and
  // a mirror that never had one gets one only when a quality is asked for.
  const std::optional<int> none;
  struct Case {
    const char* what;
    int quality;
    std::optional<int> given, recorded;
    bool update, keeps, writes;
  } cases[] = {
      {"a plain run, as ever", 10, none, none, false, true, false},
      {"a plain --update, as ever", 10, none, none, true, true, false},
      {"asked for, no record", 50, 50, none, false, false, true},
      {"asked for 10, no record", 10, 10, none, true, true, true},
      {"--update keeps the record's", 50, none, 50, true, true, false},
      {"asked for the record's", 50, 50, 50, true, true, false},
      {"asked for another", 70, 70, 50, true, false, true},
      {"a plain run makes 10 and says so", 10, none, 50, false, false, true},
      {"a plain run, record says 10", 10, none, 10, false, true, false},
  };
  for (const Case& c : cases) {
    QualityPlan plan = PlanQuality(c.given, c.recorded, c.update);
    EXPECT_EQ(plan.quality, c.quality) << c.what;
    EXPECT_EQ(plan.keeps_copies, c.keeps) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
  }
}
