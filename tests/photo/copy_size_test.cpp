// How large each copy is, and how its photo is decoded to be that large.
#include "copy_size.h"

#include <gtest/gtest.h>

#include "photo.h"
#include "photo_fixture.h"
#include "plan.h"

std::ostream& operator<<(std::ostream& out, const Size& size) {
  return out << size.width << "x" << size.height;
}

namespace {

TEST(CopySize, FitsTheLongerSideAndAWebpFileAndNeverEnlarges) {
  // The longer side becomes the limit, the least of max_side and 16383;
  // the other is side * limit / longer, to the nearest, at least 1.
  struct Case {
    Size shown;
    int max_side;
    Size copy;
  } cases[] = {
      {{6000, 4000}, 1600, {1600, 1067}},  // 1066.67
      {{4000, 6000}, 1600, {1067, 1600}},  // standing: the same, sideways
      {{1600, 1200}, 1600, {1600, 1200}},  // within: as it is
      {{800, 600}, 1600, {800, 600}},      // never enlarged
      {{3000, 3000}, 1000, {1000, 1000}},  // square
      {{10000, 3}, 1000, {1000, 1}},       // 0.3 is still a pixel
      {{9, 3}, 2, {2, 1}},                 // 0.67 rounds up
      {{20000, 2500}, 0, {16383, 2048}},   // 2047.875: a panorama fits a WebP file
      {{18000, 1500}, 0, {16383, 1365}},   // 1365.25
      {{20000, 2500}, 16383, {16383, 2048}},
      {{16383, 16383}, 0, {16383, 16383}},  // a WebP file's largest
      {{65535, 65535}, 0, {16383, 16383}},  // no overflow on the way
      {{6000, 4000}, 0, {6000, 4000}},      // none asked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopySize(c.shown, c.max_side), c.copy) << c.shown << " to " << c.max_side;
  }
}

TEST(CopySize, DecodesAJpegAtTheLeastEighthsThatGiveTwiceTheCopysSize) {
  // libjpeg-turbo's n/8 rounds each side up: ceil(side * n / 8), which is
  // to be at least twice the copy's side both ways; 8/8 where none is.
  struct Case {
    Size stored, wanted;
    int eighths;
  } cases[] = {
      {{6000, 4000}, {1600, 1067}, 5},    // 4/8: 3000 < 3200; 5/8: 3750 x 2500
      {{4000, 1000}, {1081, 270}, 5},     // 4/8: 2000 < 2162
      {{6400, 4800}, {1600, 1200}, 4},    // exactly twice
      {{6399, 4799}, {1600, 1200}, 4},    // 3199.5 up to 3200
      {{6398, 4798}, {1600, 1200}, 5},    // 3199 at 4/8
      {{6000, 4000}, {375, 250}, 1},      // 750 x 500 at 1/8
      {{6000, 4000}, {400, 267}, 2},      // 1/8: 750 < 800
      {{8000, 800}, {1000, 100}, 2},      // the width asks it; the height alone, 2/8 too
      {{8000, 1600}, {1000, 201}, 3},     // 2/8: 1600 x 400 < 402 high
      {{3200, 2400}, {1600, 1200}, 8},    // half: no eighth gives twice
      {{20000, 2500}, {16383, 2048}, 8},  // a WebP file's limit
      {{800, 600}, {800, 600}, 8},        // none
      {{80000, 16}, {1000, 1}, 1},        // 1/8 and no less
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EighthsFor(c.stored, c.wanted), c.eighths) << c.stored << " to " << c.wanted;
  }
}

TEST(CopySize, TakesAWholeNumberOfPixelsFromOneToAWebpFilesLimit) {
  struct Case {
    const char* text;
    std::optional<int> side;
  } cases[] = {{"1", 1},      {"1600", 1600}, {"16383", 16383},   {"01600", 1600}, {"0", {}},
               {"16384", {}}, {"-5", {}},     {"abc", {}},        {"1.5", {}},     {"", {}},
               {" 16", {}},   {"+16", {}},    {"99999999999", {}}};
  for (const Case& c : cases) EXPECT_EQ(MaxSideOf(c.text), c.side) << "'" << c.text << "'";
}

TEST(CopySize, ReadsAPhotosSizeFromItsOwnHeader) {
  PhotoFacts jpeg = PhotoFactsOf(MakeJpeg(37, 21, [](int, int) { return Rgb{}; }));
  EXPECT_EQ(Size({jpeg.width, jpeg.height}), Size({37, 21}));
  PhotoFacts png = PhotoFactsOf(MakePng(18, 5, [](int, int) { return Rgb{}; }));
  EXPECT_EQ(Size({png.width, png.height}), Size({18, 5}));
  EXPECT_EQ(PhotoFactsOf("\xFF\xD8\xFF\xD9").width, 0) << "no frame header";
}

TEST(CopySize, PlansAJpegPictureAndAnyEncodersResizeWhereTheCopyIsSmaller) {
  auto facts = [](PhotoFormat format, int width, int height) {
    PhotoFacts made;
    made.format = format;
    made.width = width;
    made.height = height;
    return made;
  };
  struct Case {
    const char* what;
    PhotoFacts facts;
    int max_side;
    Handing handing;
    Size resize;
  } cases[] = {
      {"a JPEG within", facts(PhotoFormat::kJpeg, 1600, 1200), 1600, Handing::kAsStored, {}},
      {"a JPEG larger: decoded at a scale",
       facts(PhotoFormat::kJpeg, 6000, 4000),
       1600,
       Handing::kPicture,
       {1600, 1067}},
      {"a JPEG panorama",
       facts(PhotoFormat::kJpeg, 20000, 2500),
       0,
       Handing::kPicture,
       {16383, 2048}},
      {"a PNG larger",
       facts(PhotoFormat::kPng, 6000, 4000),
       1600,
       Handing::kAsStored,
       {1600, 1067}},
      {"a PNG panorama",
       facts(PhotoFormat::kPng, 18000, 1500),
       0,
       Handing::kAsStored,
       {16383, 1365}},
      {"a HEIF: its size is its decoder's",
       facts(PhotoFormat::kHeif, 0, 0),
       1600,
       Handing::kPicture,
       {}},
      {"a size unread", facts(PhotoFormat::kOther, 0, 0), 1600, Handing::kAsStored, {}},
  };
  for (const Case& c : cases) {
    PhotoPlan plan = PlanOf(c.facts, c.max_side);
    EXPECT_EQ(plan.handing, c.handing) << c.what;
    EXPECT_EQ(plan.resize, c.resize) << c.what;
    EXPECT_EQ(plan.max_side, c.max_side) << c.what;
  }
}

}  // namespace
