#include "record.h"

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

// A record as this version writes it, of copies made at quality.
Record Made(int quality, bool all_photos = false, int max_side = 0,
            ExifChoice exif = ExifChoice::kWithoutLocation) {
  Record record{quality, true, all_photos, max_side, exif, true};
  record.described = exif != ExifChoice::kNone;
  record.ended = true;
  return record;
}

TEST(Record, KeepsTheJpegCopiesOfAWalkAndThoseBeforeOfRawsItDidNotFindAlone) {
  struct Case {
    const char* what;
    CopyPaths before, made, alone, after;
  } cases[] = {
      {"a first walk", {}, {"a.webp", "s/b.webp"}, {"c.webp"}, {"a.webp", "s/b.webp"}},
      {"a pair's JPEG gone: its raw makes the copy", {"a.webp"}, {}, {"a.webp"}, {}},
      {"a folder the walk did not reach",
       {"deep/a.webp"},
       {"b.webp"},
       {},
       {"b.webp", "deep/a.webp"}},
      {"still a pair", {"a.webp"}, {"a.webp"}, {}, {"a.webp"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegCopiesAfter(c.before, c.made, c.alone), c.after) << c.what;
  }
}

TEST(Record, ItsTextIsALineForEachThingItSaysAndReadsBackAsWritten) {
  Record rated;
  rated.quality = 10;
  rated.min_rating = 3;
  rated.rated_below = {{"s/a b.jpg", 1799000914229412267}, {"old.jpg", -5}};
  struct Case {
    Record record;
    const char* text;
  } cases[] = {
      {Record{}, ""},
      {Record{10, true, false, 0, std::nullopt, false}, "quality 10\ncopies upright\n"},
      {Made(0),
       "quality 0\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
       "ended\n"},
      {Made(100, true, 1600, ExifChoice::kWithLocation),
       "quality 100\ncopies upright\nall photos\nmax size 1600\nexif with location\ncopies "
       "described\ncopies dated\nrun ended\n"},
      {Record{50, true, false, 0, ExifChoice::kNone, false},
       "quality 50\ncopies upright\nexif stripped\n"},
      {Record{10, false, false, 0, ExifChoice::kNone, false, true},
       "quality 10\nexif stripped\ncopies mixed\n"},
      // A name may hold spaces, and "jpeg copy" too.
      {Record{10,
              false,
              false,
              0,
              std::nullopt,
              false,
              false,
              {"2024/IMG_0002.webp", "IMG_0001.webp", "a jpeg copy b.webp"}},
       "quality 10\njpeg copy 2024/IMG_0002.webp\njpeg copy IMG_0001.webp\n"
       "jpeg copy a jpeg copy b.webp\n"},
      // The photos left out by their rating, a time before 1970 too.
      {rated,
       "quality 10\nmin rating 3\nrated below -5 old.jpg\nrated below 1799000914229412267 s/a "
       "b.jpg\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordText(c.record), c.text);
    EXPECT_EQ(RecordText(RecordOf(c.text)), c.text) << "read back";
  }
  EXPECT_FALSE(RecordOf("quality 50\ncopies upright\n").all_photos) << "a record from before it";
  EXPECT_EQ(RecordOf("quality 50\n").exif, std::nullopt) << "a record from before EXIF";
  EXPECT_FALSE(RecordOf("quality 50\n").dated) << "a record from before dated copies";
  EXPECT_EQ(RecordOf("quality 50\r\n").quality, std::nullopt) << "not as written";
  EXPECT_EQ(RecordOf("exif without location?\n").exif, std::nullopt);
  EXPECT_EQ(RecordOf("quality 500\n").quality, std::nullopt);
  EXPECT_EQ(RecordOf("notes\nquality 50\n").quality, 50);
  EXPECT_FALSE(RecordOf("quality 50\n").upright) << "a record from before upright copies";
  EXPECT_FALSE(RecordOf("quality 50\ncopies upright?\n").upright);
  EXPECT_EQ(RecordOf("quality 10\ncopies upright\nmax size 0\n").max_side, 0) << "not a size";
  EXPECT_EQ(RecordOf("min rating 6\n").min_rating, 0) << "no rating";
  EXPECT_EQ(RecordOf("min rating 33\n").min_rating, 0);
  for (const char* broken :
       {"rated below 12x a.jpg", "rated below 12", "rated below - a.jpg", "rated below 12 ",
        "rated below 9999999999999999999 a.jpg", "rated below +5 a.jpg"}) {
    EXPECT_TRUE(RecordOf(broken).rated_below.empty()) << broken;
  }
}

TEST(Record, TheMinRatingIsKeptByUpdateAndAnotherRatesThePhotosAgainWithoutRemakingCopies) {
  Record at_3 = Made(10);
  at_3.min_rating = 3;
  at_3.rated_below = {{"a.jpg", 7}};
  struct Case {
    const char* what;
    std::optional<int> given;
    bool update;
    int min_rating;
    bool known;
  } const cases[] = {
      {"--update keeps it", std::nullopt, true, 3, true},
      {"asked for again", 3, false, 3, true},
      {"another", 4, true, 4, false},
      {"a plain run rates nothing", std::nullopt, false, 0, false},
  };
  for (const Case& c : cases) {
    MirrorPlan plan = PlanMirror(10, std::nullopt, false, at_3, c.update, std::nullopt, c.given);
    EXPECT_EQ(plan.min_rating, c.min_rating) << c.what;
    EXPECT_EQ(plan.ratings_known, c.known) << c.what;
    EXPECT_TRUE(plan.keeps_copies) << c.what << ": no copy is made again for it";
    EXPECT_EQ(plan.record.min_rating, c.min_rating) << c.what;
    EXPECT_EQ(plan.record.rated_below.size(), c.known ? 1u : 0u) << c.what;
    // Until the run has judged every photo at the new rating, the record
    // says the old one.
    std::optional<Record> before = RecordBeforeCopies(plan, at_3, true);
    if (before) {
      EXPECT_EQ(before->min_rating, 3) << c.what;
    }
  }
}

TEST(Record, AskedForItIsMadeAndRecordedElseUpdateMakesWhatTheCopiesWereMadeAt) {
  // The copies were made at the record's quality, or at 10 without one.
  // --update keeps a copy only when it was made at the quality this run
  // makes, and that of a photo stored turned only when the record says the
  // copies are upright. The record is written where it would say
  // something new: another quality, or upright for the first time. No
  // record, or one from before copies kept EXIF, has copies without it:
  // --update makes them again.
  const std::optional<int> none;
  const Record no_record, old_10{10, false, false, 0, std::nullopt, false}, upright_10 = Made(10),
                                                                            upright_50 = Made(50);
  struct Case {
    const char* what;
    int quality;
    std::optional<int> given;
    Record record;
    bool update, keeps, keeps_pictured, writes;
  } cases[] = {
      {"a plain run, no record", 10, none, no_record, false, false, false, true},
      {"a plain --update, no record", 10, none, no_record, true, false, false, true},
      {"asked for, no record", 50, 50, no_record, false, false, false, true},
      {"asked for 10, no record", 10, 10, no_record, true, false, false, true},
      {"--update keeps the record's", 50, none, upright_50, true, true, true, false},
      {"asked for the record's", 50, 50, upright_50, true, true, true, false},
      {"asked for another", 70, 70, upright_50, true, false, true, true},
      {"a plain run makes 10 and says so", 10, none, upright_50, false, false, true, true},
      {"a plain run, record says 10", 10, none, upright_10, false, true, true, false},
      {"--update of a record from before upright copies", 10, none, old_10, true, false, false,
       true},
  };
  for (const Case& c : cases) {
    MirrorPlan plan = PlanMirror(c.given, std::nullopt, false, c.record, c.update);
    EXPECT_EQ(plan.quality, c.quality) << c.what;
    EXPECT_EQ(plan.keeps_copies, c.keeps) << c.what;
    EXPECT_EQ(plan.keeps_pictured, c.keeps_pictured) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
  }
}

TEST(Record, AllPhotosAskedForIsRecordedAndKeptByUpdateAlone) {
  // As the quality: asked for, it is made and recorded; --update keeps
  // what the record says; a run without either goes back to .png and .jpg,
  // and its record says so.
  const Record exact = Made(10), all = Made(10, true);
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
    MirrorPlan plan = PlanMirror(std::nullopt, std::nullopt, c.asked, c.record, c.update);
    EXPECT_EQ(plan.all_photos, c.all_photos) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
    EXPECT_TRUE(plan.keeps_copies) << c.what;
  }
}

TEST(Record, TheMaxSizeIsRecordedAndKeptByUpdateAndAnotherRemakesEveryCopy) {
  // A record without a size is one of copies of each photo's own size.
  const Record full = Made(10), at_1600 = Made(10, false, 1600);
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
    MirrorPlan plan = PlanMirror(std::nullopt, c.asked, false, c.record, c.update);
    EXPECT_EQ(plan.max_side, c.max_side) << c.what;
    EXPECT_EQ(plan.keeps_copies, c.keeps) << c.what;
    EXPECT_EQ(plan.writes_record, c.writes) << c.what;
    if (!c.reason.empty()) {
      EXPECT_EQ(RemakeReason(plan), c.reason) << c.what;
    }
  }
  // Both at once, in one line.
  MirrorPlan both = PlanMirror(50, 1600, false, full, true);
  EXPECT_EQ(RemakeReason(both),
            "its copies were made at quality 10 and are full size, this run makes 50, at most "
            "1600 pixels a side");
}

TEST(Record, TheExifChoiceIsKeptByUpdateAndAnotherRemakesEveryCopy) {
  // Asked for, it is made; --update keeps what the record says; a plain
  // run makes the default. Copies of a record from before EXIF have none.
  // Once a run has made every copy, each is dated; --update that keeps
  // undated copies leaves the record undated, so they are judged as before.
  // Copies made before they carried XMP are made again, but stripped ones.
  const std::optional<ExifChoice> none;
  const Record located = Made(10, false, 0, ExifChoice::kWithLocation),
               stripped = Made(10, false, 0, ExifChoice::kNone),
               before{10, true,         false,
                      0,  std::nullopt, false},  // made before copies were dated or kept EXIF
      undescribed{10, true, false, 0, ExifChoice::kWithoutLocation, true},
               stripped_undescribed{10, true, false, 0, ExifChoice::kNone, true};
  struct Case {
    const char* what;
    Record record;
    std::optional<ExifChoice> asked;
    bool update;
    ExifChoice exif;
    bool keeps, dated_after;
    std::string reason;
  } cases[] = {
      {"a plain run", Record{}, none, false, ExifChoice::kWithoutLocation, false, true, ""},
      {"--update keeps the location", located, none, true, ExifChoice::kWithLocation, true, true,
       ""},
      {"--update keeps stripping", stripped, none, true, ExifChoice::kNone, true, true, ""},
      {"--update --strip of located copies", located, ExifChoice::kNone, true, ExifChoice::kNone,
       false, true,
       "its copies are with EXIF and where they were taken, this run makes them without EXIF"},
      {"a plain run of stripped copies", stripped, none, false, ExifChoice::kWithoutLocation, false,
       true, ""},
      {"--update of copies from before", before, none, true, ExifChoice::kWithoutLocation, false,
       true,
       "its copies are without EXIF, this run makes them with EXIF but not where they were "
       "taken"},
      {"--update --strip of copies from before", before, ExifChoice::kNone, true, ExifChoice::kNone,
       true, false, ""},
      {"--update of copies from before XMP", undescribed, none, true, ExifChoice::kWithoutLocation,
       false, true,
       "its copies are without XMP, this run makes them with what their XMP, IPTC and sidecars "
       "say"},
      {"--update --strip of copies from before XMP", stripped_undescribed, none, true,
       ExifChoice::kNone, true, true, ""},
  };
  for (const Case& c : cases) {
    MirrorPlan plan = PlanMirror(std::nullopt, std::nullopt, false, c.record, c.update, c.asked);
    EXPECT_EQ(plan.exif, c.exif) << c.what;
    EXPECT_EQ(plan.keeps_copies, c.keeps) << c.what;
    EXPECT_EQ(plan.compares_dates, c.record.dated) << c.what;
    EXPECT_EQ(plan.record.exif, c.exif) << c.what;
    EXPECT_EQ(plan.record.dated, c.dated_after) << c.what;
    if (!c.reason.empty()) {
      EXPECT_EQ(RemakeReason(plan), c.reason) << c.what;
    }
  }
}

TEST(Record, BeforeTheFirstCopyItSaysOnlyWhatIsTrueOfTheCopiesMadeAndOfThoseNotReached) {
  // A run that never ends leaves this record. Over no mirror, its copies
  // are all the run's. Over one, those not reached are as made says: the
  // record claims upright and dated only where both kinds are; copies of
  // another quality, size or EXIF, or a mixed mirror, make it mixed, and
  // a mixed mirror's --update keeps no copy and says why. None says that
  // the run ended: its part files may be left.
  const std::optional<int> none;
  const Record made = Made(10), old_10{10, false, false, 0, ExifChoice::kWithoutLocation, false};
  Record mixed = Made(10);
  mixed.mixed = true;
  struct Case {
    const char* what;
    Record made;
    bool mirror_exists, update;
    std::optional<int> quality;
    std::string before;
  } cases[] = {
      {"a first run", Record{}, false, false, none,
       "quality 10\ncopies upright\nexif without location\ncopies described\ncopies dated\n"},
      {"a rerun as recorded", made, true, false, none,
       "quality 10\ncopies upright\nexif without location\ncopies described\ncopies dated\n"},
      {"an update as recorded", made, true, true, none,
       "quality 10\ncopies upright\nexif without location\ncopies described\ncopies dated\n"},
      {"another quality", made, true, true, 50,
       "quality 50\ncopies upright\nexif without location\ncopies described\ncopies dated\ncopies "
       "mixed\n"},
      {"a mirror without a record", Record{}, true, false, none,
       "quality 10\nexif without location\ncopies mixed\n"},
      {"copies from before upright, dated and described ones", old_10, true, false, none,
       "quality 10\nexif without location\ncopies mixed\n"},
      {"a mixed mirror made again", mixed, true, true, none,
       "quality 10\ncopies upright\nexif without location\ncopies described\ncopies dated\ncopies "
       "mixed\n"},
  };
  for (const Case& c : cases) {
    MirrorPlan plan = PlanMirror(c.quality, std::nullopt, false, c.made, c.update);
    EXPECT_EQ(RecordText(RecordBeforeCopies(plan, c.made, c.mirror_exists)), c.before) << c.what;
    EXPECT_FALSE(plan.record.mixed) << c.what << ": the record of a run that ended";
    EXPECT_TRUE(plan.record.ended) << c.what << ": the record of a run that ended";
  }
  MirrorPlan update = PlanMirror(none, std::nullopt, false, mixed, true);
  EXPECT_FALSE(update.keeps_copies);
  EXPECT_FALSE(update.keeps_pictured);
  EXPECT_EQ(RemakeReason(update), "a run that was making its copies otherwise did not end");
}
