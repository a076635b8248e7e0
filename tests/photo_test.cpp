// Reading a JPEG's orientation and profile, turning its pixels, and
// telling which profiles show other colours than sRGB.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cctype>
#include <string>
#include <vector>

#include "colour.h"
#include "photo.h"
#include "photo_fixture.h"
#include "picture.h"
#include "upright.h"

namespace {

using ::testing::Eq;
using ::testing::IsEmpty;

TEST(Upright, TurnsAPlaneAsEachOrientationShowsIt) {
  // Stored, 3 x 2, each sample a letter:  a b c
  //                                       d e f
  // (each row padded with a '?' that is not the photo's) and each
  // orientation's shown photo by the tag's own words: where the stored
  // first row and first column go. Each sample goes through the levels
  // given, here to its capital.
  struct Turn {
    int orientation;
    std::vector<std::string> shown;
  };
  const Turn kTurns[] = {
      {1, {"ABC", "DEF"}},      // first row at the top, first column at the left
      {2, {"CBA", "FED"}},      // first row at the top, first column at the right
      {3, {"FED", "CBA"}},      // first row at the bottom, first column at the right
      {4, {"DEF", "ABC"}},      // first row at the bottom, first column at the left
      {5, {"AD", "BE", "CF"}},  // first row at the left, first column at the top
      {6, {"DA", "EB", "FC"}},  // first row at the right, first column at the top
      {7, {"FC", "EB", "DA"}},  // first row at the right, first column at the bottom
      {8, {"CF", "BE", "AD"}},  // first row at the left, first column at the bottom
  };
  uint8_t capitals[256];
  for (int level = 0; level < 256; ++level) capitals[level] = static_cast<uint8_t>(toupper(level));
  const std::string stored = "abc?def?";
  for (const Turn& turn : kTurns) {
    std::string shown(6, '-');
    TurnPlane(reinterpret_cast<const uint8_t*>(stored.data()), 4, 3, 2, turn.orientation, capitals,
              reinterpret_cast<uint8_t*>(shown.data()));
    std::vector<std::string> rows;
    size_t width = turn.shown[0].size();
    for (size_t at = 0; at < shown.size(); at += width) rows.push_back(shown.substr(at, width));
    EXPECT_THAT(rows, Eq(turn.shown)) << "orientation " << turn.orientation;
    EXPECT_EQ(SwapsSides(turn.orientation), turn.shown.size() == 3) << turn.orientation;
  }
}

TEST(Upright, TurnsAPlaneLargerThanItsTilesWhole) {
  // The same turns as above, as where each shown sample (x, y) comes from
  // in a stored plane w x h, on a plane that spans several tiles of the
  // turn and ends within one, its rows padded to stride.
  const int w = 150, h = 70, stride = 152;
  struct From {
    int orientation;
    int (*x)(int x, int y);
    int (*y)(int x, int y);
  };
  const From kFroms[] = {
      {1, [](int x, int) { return x; }, [](int, int y) { return y; }},
      {2, [](int x, int) { return w - 1 - x; }, [](int, int y) { return y; }},
      {3, [](int x, int) { return w - 1 - x; }, [](int, int y) { return h - 1 - y; }},
      {4, [](int x, int) { return x; }, [](int, int y) { return h - 1 - y; }},
      {5, [](int, int y) { return y; }, [](int x, int) { return x; }},
      {6, [](int, int y) { return y; }, [](int x, int) { return h - 1 - x; }},
      {7, [](int, int y) { return w - 1 - y; }, [](int x, int) { return h - 1 - x; }},
      {8, [](int, int y) { return w - 1 - y; }, [](int x, int) { return x; }},
  };
  std::vector<uint8_t> stored(size_t{stride} * h), same(256), shown(size_t{w} * h);
  for (int i = 0; i < stride * h; ++i) stored[i] = static_cast<uint8_t>(i * 7 % 251);
  for (int level = 0; level < 256; ++level) same[level] = static_cast<uint8_t>(level);
  for (const From& from : kFroms) {
    TurnPlane(stored.data(), stride, w, h, from.orientation, same.data(), shown.data());
    const int shown_width = SwapsSides(from.orientation) ? h : w;
    int wrong = 0;
    for (int i = 0; i < w * h; ++i) {
      int x = i % shown_width, y = i / shown_width;
      wrong += shown[i] != stored[from.y(x, y) * stride + from.x(x, y)];
    }
    EXPECT_EQ(wrong, 0) << "orientation " << from.orientation;
  }
}

TEST(Picture, GivesTheEncoderVideoLevels) {
  // Luma 0 to 255 spans 16 to 235, colour 0 to 255 spans 16 to 240 around
  // 128: v * 219 / 255 + 16 and (c - 128) * 224 / 255 + 128, rounded.
  const int kLuma[][2] = {{0, 16}, {1, 17}, {128, 126}, {254, 234}, {255, 235}};
  const int kChroma[][2] = {{0, 16},    {1, 16},    {2, 17},   {127, 127},
                            {128, 128}, {129, 129}, {255, 240}};
  for (const auto& level : kLuma) EXPECT_EQ(kVideoLevels.luma[level[0]], level[1]) << level[0];
  for (const auto& level : kChroma) {
    EXPECT_EQ(kVideoLevels.chroma[level[0]], level[1]) << level[0];
  }
}

std::string Jpeg() {
  return MakeJpeg(16, 8, [](int x, int) { return Rgb{x * 16, 0, 0}; });
}

// Big-endian TIFF bytes, as OrientationTiff writes them.
std::string Two(int n) { return {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)}; }
std::string Four(uint32_t n) {
  return Two(static_cast<int>(n >> 16)) + Two(static_cast<int>(n & 0xFFFF));
}
std::string Tiff(uint32_t ifd_at, int entries, const std::string& rest) {
  return "MM" + Two(42) + Four(ifd_at) + Two(entries) + rest;
}
std::string Entry(int tag, int type, uint32_t count, uint32_t value) {
  return Two(tag) + Two(type) + Four(count) + Four(value);
}

TEST(Photo, ReadsTheOrientationOnlyWhereTheTagHoldsOne) {
  const std::string jpeg = Jpeg();
  struct Case {
    const char* what;
    std::string file;
    int orientation;
  };
  std::string tagged = WithExif(jpeg, OrientationTiff(6));
  const Case cases[] = {
      {"no EXIF", jpeg, 1},
      {"6, big-endian", tagged, 6},
      {"3, little-endian", WithExif(jpeg, OrientationTiff(3, false)), 3},
      {"8", WithExif(jpeg, OrientationTiff(8)), 8},
      {"1", WithExif(jpeg, OrientationTiff(1)), 1},
      {"0", WithExif(jpeg, OrientationTiff(0)), 1},
      {"9", WithExif(jpeg, OrientationTiff(9)), 1},
      {"a LONG, not a SHORT", WithExif(jpeg, Tiff(8, 1, Entry(274, 4, 1, 6) + Four(0))), 1},
      {"two values", WithExif(jpeg, Tiff(8, 1, Entry(274, 3, 2, 0x00060006) + Four(0))), 1},
      {"IFD0 beyond the segment", WithExif(jpeg, Tiff(0xFFFF0000, 1, Entry(274, 3, 1, 0x60000))),
       1},
      // libexif reads the entries that fit in the segment.
      {"a huge entry count", WithExif(jpeg, Tiff(8, 0xFFFF, Entry(274, 3, 1, 0x60000))), 6},
      {"values beyond the segment", WithExif(jpeg, Tiff(8, 1, Entry(274, 3, 0x40000000, 64))), 1},
      {"IFD0 that names itself as the next",
       WithExif(jpeg, Tiff(8, 1, Entry(274, 3, 1, 0x60000) + Four(8))), 6},
      {"an EXIF IFD that is IFD0 again",
       WithExif(jpeg, Tiff(8, 2, Entry(274, 3, 1, 0x60000) + Entry(0x8769, 4, 1, 8) + Four(0))), 6},
      {"the segment cut short", tagged.substr(0, 20), 1},
      {"cut in the middle of a length", tagged.substr(0, 5), 1},
      {"a header and an EXIF segment, no image", tagged.substr(0, tagged.find("\xFF\xDB")), 1},
      {"a segment length below 2", jpeg.substr(0, 2) + "\xFF\xE1" + std::string(2, '\0'), 1},
      {"no EXIF header in the APP1 segment", WithExif(jpeg, "").replace(6, 4, "Abcd"), 1},
      {"not a JPEG", "\x89PNG\r\n\x1a\n" + tagged.substr(2), 1},
      {"nothing", "", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegFactsOf(c.file).orientation, c.orientation) << c.what;
  }
}

// No byte of the segment, changed, makes the reader read outside it:
// the sanitizers are the judge here.
TEST(Photo, SurvivesEveryByteOfItsSegmentsChanged) {
  std::string tagged = WithProfile(WithExif(Jpeg(), OrientationTiff(6)), LinearProfile(), 200);
  size_t image = tagged.find("\xFF\xDB");
  for (size_t at = 2; at < image; ++at) {
    for (char value : {'\0', '\x01', '\x7F', '\xFF', static_cast<char>(tagged[at] + 1)}) {
      std::string changed = tagged;
      changed[at] = value;
      int orientation = JpegFactsOf(changed).orientation;
      ASSERT_GE(orientation, 1) << "byte " << at;
      ASSERT_LE(orientation, 8) << "byte " << at;
    }
  }
}

TEST(Photo, JoinsTheChunksOfAProfileOnlyWhenAllAreThere) {
  const std::string jpeg = Jpeg(), profile = LinearProfile();
  EXPECT_EQ(JpegFactsOf(WithProfile(jpeg, profile)).profile, profile);
  EXPECT_EQ(JpegFactsOf(WithProfile(jpeg, profile, 100)).profile, profile);
  std::string split = WithProfile(jpeg, profile, profile.size() / 2 + 1);
  // The second chunk first: they are joined by their numbers.
  size_t first = split.find("ICC_PROFILE") - 4;
  size_t second = split.find("ICC_PROFILE", first + 5) - 4;
  size_t end = split.find("\xFF\xDB");
  std::string swapped = split.substr(0, first) + split.substr(second, end - second) +
                        split.substr(first, second - first) + split.substr(end);
  EXPECT_EQ(JpegFactsOf(swapped).profile, profile);
  std::string missing = split.substr(0, second) + split.substr(end);
  EXPECT_THAT(JpegFactsOf(missing).profile, IsEmpty());
  std::string twice =
      split.substr(0, second) + split.substr(first, second - first) + split.substr(second);
  EXPECT_THAT(JpegFactsOf(twice).profile, IsEmpty());
}

TEST(Photo, ReadsAPngsProfileUpToItsImageUnlessItSaysSrgb) {
  auto red = [](int, int) { return Rgb{200, 0, 0}; };
  const std::string profile = LinearProfile();
  const std::string plain = MakePng(4, 4, red), with = MakePng(4, 4, red, profile);
  EXPECT_TRUE(PngFactsOf(plain).format == PhotoFormat::kPng);
  EXPECT_THAT(PngFactsOf(plain).profile, IsEmpty());
  EXPECT_EQ(PngFactsOf(with).profile, profile);
  EXPECT_THAT(PngFactsOf(MakePng(4, 4, red, profile, true)).profile, IsEmpty()) << "sRGB chunk";
  // The iCCP chunk's data: a name, its NUL, the method, the zlib stream.
  size_t iccp = with.find("iCCP");
  size_t stream = iccp + 4 + 11;
  std::string broken = with;
  broken[stream + 4] ^= 0x55;
  EXPECT_THAT(PngFactsOf(broken).profile, IsEmpty()) << "a broken stream";
  std::string method = with;
  method[iccp + 4 + 10] = 1;
  EXPECT_THAT(PngFactsOf(method).profile, IsEmpty()) << "not deflate";
  EXPECT_THAT(PngFactsOf(with.substr(0, stream + 20)).profile, IsEmpty()) << "cut short";
  std::string huge = with;
  huge.replace(iccp - 4, 4, std::string("\x7f\xff\xff\xff", 4));
  EXPECT_THAT(PngFactsOf(huge).profile, IsEmpty()) << "a length beyond the file";
  // After the image data, a chunk is not read.
  std::string late = plain;
  size_t end = late.find("IEND") - 4;
  std::string chunk = with.substr(iccp - 4, with.find("IDAT") - 4 - (iccp - 4));
  late.insert(end, chunk);
  EXPECT_THAT(PngFactsOf(late).profile, IsEmpty()) << "after IDAT";
  EXPECT_NE(PngFactsOf(Jpeg()).format, PhotoFormat::kPng);
  EXPECT_NE(PngFactsOf("").format, PhotoFormat::kPng);
  // Every byte of its chunks changed: never read outside them.
  for (size_t at = 8; at < with.find("IDAT"); ++at) {
    for (char value : {'\0', '\x7F', '\xFF'}) {
      std::string changed = with;
      changed[at] = value;
      PngFactsOf(changed);
    }
  }
}

std::string Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

TEST(Colour, ConvertsOnlyProfilesThatShowOtherColoursThanSrgb) {
  EXPECT_FALSE(NeedsConverting(ColourSpace{""}));
  EXPECT_FALSE(NeedsConverting(ColourSpace{Saved(cmsCreate_sRGBProfile())}));
  EXPECT_TRUE(NeedsConverting(ColourSpace{LinearProfile()}));
  // Grey, and a broken profile: as if none.
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  EXPECT_FALSE(NeedsConverting(ColourSpace{Saved(cmsCreateGrayProfile(cmsD50_xyY(), gamma))}));
  cmsFreeToneCurve(gamma);
  EXPECT_FALSE(NeedsConverting(ColourSpace{LinearProfile().substr(0, 200)}));
  EXPECT_FALSE(NeedsConverting(ColourSpace{"not a profile"}));
}

// Linear light v / 255 in sRGB's encoding, by its definition.
int SrgbLevel(int linear) {
  double v = linear / 255.0;
  double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255));
}

TEST(Colour, GivesEachPixelItsColourInSrgb) {
  std::vector<uint8_t> pixels = {0, 10, 64, 128, 200, 255};
  ASSERT_TRUE(ConvertToSrgb(ColourSpace{LinearProfile()}, pixels.data(), 2, 3));
  for (size_t i = 0; i < pixels.size(); ++i) {
    int linear = std::vector<int>{0, 10, 64, 128, 200, 255}[i];
    EXPECT_NEAR(pixels[i], SrgbLevel(linear), 1) << "level " << linear;
  }
  EXPECT_FALSE(ConvertToSrgb(ColourSpace{"not a profile"}, pixels.data(), 2, 3));
}

}  // namespace
