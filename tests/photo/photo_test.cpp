// Reading a photo's format, a JPEG's orientation and profile, turning its
// pixels, telling which colours differ from sRGB's, and the plan for each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "colour.h"
#include "developing_share.h"
#include "harness.h"
#include "heif_decoder.h"
#include "photo.h"
#include "photo_fixture.h"
#include "picture.h"
#include "plan.h"
#include "raw_decoder.h"
#include "raw_fixture.h"
#include "upright.h"
#include "xmp_copy.h"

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
    // Pixels of two bytes each, unpadded, move whole: "aA" is one pixel.
    const std::string pixels = "aAbBcCdDeEfF";
    std::string shown_pixels(12, '-'), expected;
    TurnPixels(reinterpret_cast<const uint8_t*>(pixels.data()), 3, 2, 2, turn.orientation,
               reinterpret_cast<uint8_t*>(shown_pixels.data()));
    for (const std::string& row : turn.shown) {
      for (char capital : row) expected += {static_cast<char>(tolower(capital)), capital};
    }
    EXPECT_EQ(shown_pixels, expected) << "orientation " << turn.orientation;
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

TEST(Photo, ReadsAJpegsHeaderToItsImageDataHoweverLongAndPastBytesBetweenSegments) {
  // Segments past the first read (Kodak's FlashPix, FLIR's thermal data, a
  // large XMP), and bytes between two segments that libjpeg reads past
  // with a warning: the EXIF before them still turns the photo.
  const std::string tagged = WithExif(Jpeg(), OrientationTiff(6));
  const std::string long_header = AfterFirstSegment(tagged, LongSegments(size_t{320} * 1024));
  struct Case {
    const char* what;
    std::string file;
    int orientation;
    bool unread;
  } cases[] = {
      {"320 kB of segments, all read", long_header, 6, false},
      {"320 kB of segments, 256 kB read", long_header.substr(0, size_t{256} * 1024), 1, true},
      {"bytes between two segments", AfterFirstSegment(tagged, "junk"), 6, false},
      {"a stuffed 0xFF between two segments", AfterFirstSegment(tagged, std::string("\xFF\0", 2)),
       6, false},
  };
  for (const Case& c : cases) {
    PhotoFacts facts = JpegFactsOf(c.file);
    EXPECT_EQ(facts.orientation, c.orientation) << c.what;
    EXPECT_EQ(facts.header_unread, c.unread) << c.what;
  }
  // From a file, read further as far as its header goes, and no further
  // than the file.
  Workspace ws;
  ws.File("long.jpg", long_header);
  ws.File("cut.jpg", long_header.substr(0, size_t{300} * 1024));
  EXPECT_EQ(FactsOf(ws.At("long.jpg")).orientation, 6);
  EXPECT_EQ(FactsOf(ws.At("cut.jpg")).orientation, 1);
}

TEST(Photo, AJpegEndsWithItsEndOfImageMarkerOrTheZerosThatPadIt) {
  const std::string eoi("\xFF\xD9", 2);
  struct Case {
    const char* what;
    std::string tail;
    bool ends;
  } cases[] = {
      {"its EOI", "scan data" + eoi, true},
      {"its EOI, then zeros", "scan data" + eoi + std::string(100, '\0'), true},
      {"cut short in its image data", "scan da", false},
      {"data of its own after the image", "scan data" + eoi + "SEFT", false},
      {"half an EOI", std::string("scan data\xFF", 10), false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EndsJpeg(c.tail), c.ends) << c.what;
  const std::string jpeg = Jpeg();
  Workspace ws;
  ws.File("whole.jpg", jpeg);
  ws.File("cut.jpg", jpeg.substr(0, jpeg.size() - 10));
  ws.File("long.jpg",
          AfterFirstSegment(WithExif(jpeg, OrientationTiff(1)), LongSegments(size_t{320} * 1024)));
  EXPECT_FALSE(FactsOf(ws.At("whole.jpg")).unended);
  EXPECT_TRUE(FactsOf(ws.At("cut.jpg")).unended);
  EXPECT_FALSE(FactsOf(ws.At("long.jpg")).unended) << "its end read apart from its head";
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

TEST(Colour, TakesNclxCodePointsForTheColoursTheyName) {
  // H.273: primaries 1 are sRGB's, 2 unspecified, 12 Display P3's, 9
  // BT.2020's; transfer 13 is sRGB's, 2 unspecified, 8 linear, 16 PQ.
  struct Case {
    int primaries, transfer;
    bool converts;
  } cases[] = {{1, 13, false}, {2, 2, false}, {1, 2, false},  {12, 13, true},
               {9, 14, true},  {1, 8, true},  {1, 16, false}, {99, 13, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(NeedsConverting(ColourSpace{"", c.primaries, c.transfer}), c.converts)
        << c.primaries << "/" << c.transfer;
  }
  // Linear light by nclx as by a profile; an alpha after each pixel stays.
  std::vector<uint8_t> pixels = {0, 64, 128, 7, 200, 255, 10, 200};
  ASSERT_TRUE(ConvertToSrgb(ColourSpace{"", 1, 8}, pixels.data(), 2, 4));
  EXPECT_NEAR(pixels[1], SrgbLevel(64), 1);
  EXPECT_NEAR(pixels[2], SrgbLevel(128), 1);
  EXPECT_EQ(pixels[3], 7);
  EXPECT_NEAR(pixels[4], SrgbLevel(200), 1);
  EXPECT_EQ(pixels[7], 200);
  // Display P3's red is redder than sRGB's can be: it stays at the edge.
  std::vector<uint8_t> red = {200, 60, 60};
  ASSERT_TRUE(ConvertToSrgb(ColourSpace{"", 12, 13}, red.data(), 1, 3));
  EXPECT_GT(red[0], 200);
  EXPECT_LT(red[1], 60);
}

TEST(Photo, KnowsAHeifByItsFtypBoxAlone) {
  // A box of size bytes: its type, then the major brand, a minor version
  // and the compatible brands.
  auto ftyp = [](const std::string& major, const std::string& compatible) {
    std::string body = "ftyp" + major + std::string(4, '\0') + compatible;
    return std::string{'\0', '\0', '\0', static_cast<char>(body.size() + 4)} + body;
  };
  struct Case {
    std::string head;
    bool heif;
  } cases[] = {
      {ftyp("heic", "mif1heic"), true},
      {ftyp("mif1", "heic"), true},
      {ftyp("heix", ""), true},
      {ftyp("msf1", "hevc"), true},
      {ftyp("avif", "mif1"), true},                        // read by what the system's libheif has
      {ftyp("isom", "mp42avc1"), false},                   // a video
      {ftyp("qt  ", "heic").substr(0, 18), false},         // its brands beyond what was read
      {std::string("\0\0\0\x10moovheicheic", 16), false},  // another box
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHeif(c.head), c.heif) << c.head.substr(4);
    EXPECT_EQ(PhotoFactsOf(c.head).format == PhotoFormat::kHeif, c.heif) << c.head.substr(4);
  }
  // A JPEG and a PNG are what they are, whatever their names.
  EXPECT_EQ(PhotoFactsOf(Jpeg()).format, PhotoFormat::kJpeg);
  EXPECT_EQ(PhotoFactsOf(MakePng(2, 2, [](int, int) { return Rgb{}; })).format, PhotoFormat::kPng);
}

TEST(Plan, DecidesOncePerPhotoHowItsEncoderGetsIt) {
  auto facts = [](PhotoFormat format, int orientation, bool other_colours) {
    PhotoFacts made;
    made.format = format;
    made.orientation = orientation;
    made.other_colours = other_colours;
    made.profile = other_colours ? "profile" : "";
    return made;
  };
  PhotoFacts unended = facts(PhotoFormat::kJpeg, 1, false);
  unended.unended = true;
  struct Case {
    std::string what;
    PhotoFacts facts;
    Handing handing;
    Decoder decoder;
    int orientation;
    ColourChange colour;
    bool encoder_reads;
  } cases[] = {
      {"a plain JPEG", facts(PhotoFormat::kJpeg, 1, false), Handing::kAsStored, Decoder::kNone, 1,
       ColourChange::kNone, true},
      {"a JPEG turned", facts(PhotoFormat::kJpeg, 6, false), Handing::kPicture, Decoder::kJpeg, 6,
       ColourChange::kNone, true},
      {"a JPEG in P3", facts(PhotoFormat::kJpeg, 1, true), Handing::kPicture, Decoder::kJpeg, 1,
       ColourChange::kFromProfile, true},
      {"a PNG in P3", facts(PhotoFormat::kPng, 1, true), Handing::kWithProfile, Decoder::kNone, 1,
       ColourChange::kNone, true},
      {"a plain PNG", facts(PhotoFormat::kPng, 1, false), Handing::kAsStored, Decoder::kNone, 1,
       ColourChange::kNone, true},
      // Its own transforms say how it is shown; EXIF would turn it twice.
      {"a HEIF", facts(PhotoFormat::kHeif, 6, false), Handing::kPicture, Decoder::kHeif, 1,
       ColourChange::kAsDecoded, false},
      {"anything else", facts(PhotoFormat::kOther, 1, false), Handing::kAsStored, Decoder::kNone, 1,
       ColourChange::kNone, true},
      // The encoder reads no JPEG cut short; libjpeg-turbo shows the rest.
      {"a JPEG unended", unended, Handing::kPicture, Decoder::kJpeg, 1, ColourChange::kNone, true},
  };
  for (const Case& c : cases) {
    PhotoPlan plan = PlanOf(c.facts, 0);
    EXPECT_EQ(plan.handing, c.handing) << c.what;
    EXPECT_EQ(plan.decoder, c.decoder) << c.what;
    EXPECT_EQ(plan.orientation, c.orientation) << c.what;
    EXPECT_EQ(plan.colour, c.colour) << c.what;
    EXPECT_EQ(plan.encoder_reads, c.encoder_reads) << c.what;
    EXPECT_EQ(plan.profile, c.colour == ColourChange::kFromProfile ? "profile" : "") << c.what;
  }
}

TEST(Photo, KnowsARawByItsFirstBytesAndNotAJpegThatHoldsThem) {
  struct Case {
    std::string what, head;
    bool raw;
  } cases[] = {
      {"a DNG, a CR2, a NEF", std::string("II*\0\x08\0\0\0", 8), true},
      {"a big-endian TIFF raw", std::string("MM\0*\0\0\0\x08", 8), true},
      {"an ORF", "IIRO\x08", true},
      {"an RW2", std::string("IIU\0\x18\0\0\0", 8), true},
      {"a RAF", "FUJIFILMCCD-RAW 0201", true},
      {"a CRW", std::string("II\x1a\0\0\0HEAPCCDR", 14), true},
      {"a CR3", std::string("\0\0\0\x18", 4) + "ftypcrx " + std::string("\0\0\0\x01", 4), true},
      {"an MRW", std::string("\0MRM\0\0", 6), true},
      {"an X3F", std::string("FOVb\0\0", 6), true},
      {"an IIQ", std::string("IIII\x01\0\0\0", 8), true},
      {"a TIFF's byte order alone", "II", false},
      {"a MP4", std::string("\0\0\0\x18", 4) + "ftypisom" + std::string(4, '\0'), false},
      {"a GIF", "GIF89a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRawHead(c.head), c.raw) << c.what;
    EXPECT_EQ(PhotoFactsOf(c.head).format == PhotoFormat::kRaw, c.raw) << c.what;
  }
  // A JPEG's header may hold a raw's first bytes anywhere: it stays a JPEG.
  EXPECT_EQ(PhotoFactsOf(WithExif(Jpeg(), "IIII")).format, PhotoFormat::kJpeg);
}

// A little-endian TIFF of one strip of width x 1 grey pixels, as scanners
// and editors write them: no raw in it.
std::string PlainTiff(int width) {
  auto two = [](int n) {
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
  };
  auto four = [&two](int n) { return two(n & 0xFFFF) + two(n >> 16); };
  auto entry = [&](int tag, int type, int value) {
    return two(tag) + two(type) + four(1) + (type == 3 ? two(value) + two(0) : four(value));
  };
  std::string tiff = std::string("II*\0", 4) + four(8) + two(8) + entry(256, 4, width) +
                     entry(257, 4, 1) + entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1) +
                     entry(273, 4, 8 + 2 + 8 * 12 + 4) + entry(278, 4, 1) + entry(279, 4, width) +
                     four(0);
  return tiff + std::string(static_cast<size_t>(width), '\x80');
}

TEST(Photo, ANameThatSaysRawIsLibRawsAloneAndAHeaderlessRawIsKnownByItsSize) {
  Workspace ws;
  // LibRaw's table knows a Kodak C603's headerless 640x480 raw by its
  // 460,800 bytes; what they begin with no reader knows.
  std::string headerless(460800, '\0');
  for (size_t i = 0; i < headerless.size(); ++i) headerless[i] = static_cast<char>(i * 7 % 251 + 1);
  DngShape grey;
  grey.colour = [](int, int) { return Rgb{128, 128, 128}; };
  struct Case {
    std::string name, bytes;
    PhotoFormat format;
    int width;
  } cases[] = {
      {"scan.tif", PlainTiff(64), PhotoFormat::kOther, 0},  // the encoder reads TIFF
      {"scan.dng", PlainTiff(64), PhotoFormat::kRaw, 0},    // LibRaw says why not
      {"DSC_0001.NEF", "no raw at all", PhotoFormat::kRaw, 0},
      {"kodak.RAW", headerless, PhotoFormat::kRaw, 640},
      {"kodak.bin", headerless, PhotoFormat::kOther, 0},
      {"IMG_0001.dng", MakeDng(grey), PhotoFormat::kRaw, 64},
      {"IMG_0002.DNG", Jpeg(), PhotoFormat::kJpeg, 16},  // its own reader knows it
  };
  for (const Case& c : cases) {
    ws.File(c.name, c.bytes);
    PhotoFacts facts = FactsOf(ws.At(c.name));
    EXPECT_EQ(facts.format, c.format) << c.name;
    EXPECT_EQ(facts.width, c.width) << c.name;
  }
}

TEST(Raw, DevelopmentsAtOnceHoldAtMostTheirShareOfMemoryAndWaitBeyondIt) {
  // One alone may hold more than all the shares together.
  { DevelopingShare alone(3 * kMostDevelopingBytes); }
  DngShape grey;
  grey.colour = [](int, int) { return Rgb{128, 128, 128}; };
  const std::string dng = MakeDng(grey);
  // Another development holds all there is: this one waits for it.
  auto others = std::make_unique<DevelopingShare>(kMostDevelopingBytes);
  auto developed = std::async(std::launch::async, [&dng] {
    Bytes room;
    Image image;
    std::string error;
    PhotoPlan plan;
    plan.decoder = plan.development = Decoder::kRawDeveloped;
    return DecodeRaw(dng, plan, false, &room, &image, &error);
  });
  const auto most = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (DevelopingShare::Waiting() == 0 && std::chrono::steady_clock::now() < most) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(DevelopingShare::Waiting(), 1) << "the development did not wait for its share";
  EXPECT_EQ(developed.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  others.reset();
  EXPECT_TRUE(developed.get()) << "developed once the others ended";
}

TEST(Photo, KnowsACmykJpegAndWhetherItsInksAreInvertedAndPlansItsColours) {
  // Photoshop's: four components and Adobe's APP14 segment.
  const std::string cmyk = MakeCmykJpeg(8, 8, [](int, int) { return Cmyk{255, 0, 0, 0}; });
  PhotoFacts facts = JpegFactsOf(cmyk);
  EXPECT_TRUE(facts.cmyk);
  EXPECT_TRUE(facts.inverted);
  EXPECT_FALSE(JpegFactsOf(Jpeg()).cmyk);
  // The encoder reads no CMYK: a picture, through the photo's profile or,
  // without one, the system's CMYK one.
  PhotoPlan plan = PlanOf(facts, 0);
  EXPECT_EQ(plan.handing, Handing::kPicture);
  EXPECT_EQ(plan.decoder, Decoder::kJpeg);
  EXPECT_EQ(plan.colour, ColourChange::kFromCmyk);
  EXPECT_TRUE(plan.inverted);
  EXPECT_EQ(plan.profile, "");
  EXPECT_FALSE(plan.encoder_reads);
}

TEST(Plan, MakesARawsCopyOfItsPreviewWhereThatIsLargeEnoughElseDevelopsIt) {
  // A 6000 x 4000 raw, stored as its sensor sees it, turned by 6. Its
  // copy is the developed raw's size, or --max-size's: a preview at least
  // that size both ways makes it, turned as the raw is unless it stands as
  // the raw is shown; else half size where that is still large enough.
  auto raw = [](Size preview) {
    PhotoFacts facts;
    facts.format = PhotoFormat::kRaw;
    facts.width = 6000;
    facts.height = 4000;
    facts.orientation = 6;
    facts.preview = preview;
    return facts;
  };
  struct Case {
    std::string what;
    Size preview;
    int max_side;
    Decoder decoder;
    int orientation;
  } cases[] = {
      {"a full-size preview", {6000, 4000}, 0, Decoder::kRawPreview, 6},
      {"a preview a little smaller, whole size asked", {5998, 4000}, 0, Decoder::kRawDeveloped, 6},
      {"a preview of the size asked", {1620, 1080}, 1600, Decoder::kRawPreview, 6},
      {"a preview smaller than asked", {1600, 1066}, 1620, Decoder::kRawHalfSize, 6},
      {"a preview stored standing", {4000, 6000}, 0, Decoder::kRawPreview, 1},
      {"a standing preview too small", {1066, 1600}, 2000, Decoder::kRawHalfSize, 6},
      {"none, half size enough", {0, 0}, 3000, Decoder::kRawHalfSize, 6},
      {"none, more than half asked", {0, 0}, 3001, Decoder::kRawDeveloped, 6},
      {"none, whole size", {0, 0}, 0, Decoder::kRawDeveloped, 6},
  };
  for (const Case& c : cases) {
    PhotoPlan plan = PlanOf(raw(c.preview), c.max_side);
    EXPECT_EQ(plan.handing, Handing::kPicture) << c.what;
    EXPECT_EQ(plan.decoder, c.decoder) << c.what;
    EXPECT_EQ(plan.orientation, c.orientation) << c.what;
    EXPECT_FALSE(plan.encoder_reads) << c.what << ": the encoder reads no raw";
  }
  // A raw LibRaw could not read is still LibRaw's to name.
  PhotoFacts unread;
  unread.format = PhotoFormat::kRaw;
  EXPECT_EQ(PlanOf(unread, 0).handing, Handing::kPicture);
  EXPECT_FALSE(PlanOf(unread, 0).encoder_reads);
  // Its preview's colours are converted; a development is in sRGB.
  PhotoFacts adobe = raw({6000, 4000});
  adobe.profile = "profile";
  adobe.other_colours = true;
  EXPECT_EQ(PlanOf(adobe, 0).colour, ColourChange::kFromProfile);
  EXPECT_EQ(PlanOf(adobe, 4000).colour, ColourChange::kFromProfile);
  EXPECT_EQ(PlanOf(adobe, 0).profile, "profile");
  adobe.preview = {};
  EXPECT_EQ(PlanOf(adobe, 0).colour, ColourChange::kNone);
}

TEST(Upright, ReadsLibRawsFlipAsTheOrientationItWasReadFrom) {
  // LibRaw reads a TIFF Orientation o as flip "50132467"[o % 8].
  const std::string kFlips = "50132467";
  for (int orientation = 1; orientation <= 8; ++orientation) {
    EXPECT_EQ(OrientationOfFlip(kFlips[orientation % 8] - '0'), orientation) << orientation;
  }
  EXPECT_EQ(OrientationOfFlip(-1), 1);
  EXPECT_EQ(OrientationOfFlip(8), 1);
}

TEST(Heif, RoundsDeeperSamplesToTheNearestLevel) {
  // level = sample * 255 / most, rounded half up: truncating would give
  // 0 for sample 3 of 10 bits (0.75 of a level).
  struct Case {
    unsigned sample;
    int bits;
    int level;
  } cases[] = {{0, 10, 0},      {1, 10, 0},      {2, 10, 0},      {3, 10, 1},
               {514, 10, 128},  {1023, 10, 255}, {1019, 10, 254}, {4095, 12, 255},
               {2048, 12, 128}, {65535, 16, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(To8Bits(c.sample, c.bits), c.level) << c.sample << " of " << c.bits << " bits";
  }
}

TEST(Heif, DecodesWhatTheFuzzerFoundWithoutALeakOrGigabytes) {
  // Its nclx names primaries libheif does not know: the code points it
  // gives with its error are the caller's to free. The sanitizer suite's
  // leak check sees the rest.
  const std::vector<std::string> found = {"fuzz-nclx-leak"};
  for (const std::string& name : found) {
    std::string photo = ReadBytes("test-images/" + name + ".heic");
    ASSERT_FALSE(photo.empty()) << name;
    Bytes room;
    Image image;
    std::string error;
    DecodeHeif(photo, 0, &room, &image, &error);
  }
  // A kilobyte whose overlay says its canvas is 63414x57292: refused as
  // larger than a WebP file, not allocated (at a limit of 65500 a side,
  // libheif took 10 GB and crashed).
  std::string overlay = ReadBytes("test-images/fuzz-overlay-size.heic");
  ASSERT_FALSE(overlay.empty());
  Bytes room;
  Image image;
  std::string error;
  EXPECT_FALSE(DecodeHeif(overlay, 0, &room, &image, &error));
  EXPECT_THAT(error, ::testing::HasSubstr("63414x57292"));
}

TEST(Heif, RefusesAPhotoA32BitProcessHasNoRoomFor) {
  // 8 bytes a pixel, within 1 GB where pointers are 4 bytes: 134 megapixels.
  EXPECT_TRUE(FitsMemory(12240, 10960, 4)) << "134 MP";
  EXPECT_FALSE(FitsMemory(12240, 10980, 4)) << "just over 1 GB";
  EXPECT_FALSE(FitsMemory(12240, 16320, 4)) << "200 MP";
  EXPECT_TRUE(FitsMemory(16383, 16383, 8)) << "any WebP file, in 64 bits";
}

}  // namespace

TEST(Facts, OfAJpegAndAPngHoldTheirXmpAndAJpegsPhotoshopResourcesJoined) {
  const std::string packet = XmpPacket("<xmp:Rating>4</xmp:Rating>");
  const std::string resources = IptcResources({{120, "a caption"}});
  const std::string split = resources.substr(0, 10), rest = resources.substr(10);
  // Segments are put in first: the last one made comes first in the file.
  const std::string jpeg = WithSegment(
      WithSegment(WithXmp(Jpeg(), packet), 0xED, std::string("Photoshop 3.0\0", 14) + rest), 0xED,
      std::string("Photoshop 3.0\0", 14) + split);
  PhotoFacts facts = PhotoFactsOf(jpeg);
  EXPECT_EQ(facts.xmp, packet);
  EXPECT_EQ(facts.photoshop, resources);
  auto grey = [](int, int) { return Rgb{9, 9, 9}; };
  for (bool deflated : {false, true}) {
    facts = PhotoFactsOf(MakePng(2, 2, grey, "", false, "", packet, deflated));
    EXPECT_EQ(facts.xmp, packet) << (deflated ? "deflated" : "as it is");
  }
  EXPECT_EQ(PhotoFactsOf(Jpeg()).xmp, "");
}

TEST(Photo, ARatingIsTheSidecarsElseTheXmpsElseTheExifsAndAnyBelowZeroRejects) {
  auto xmp = [](const std::string& rating) {
    return XmpPacket("<xmp:Rating>" + rating + "</xmp:Rating>");
  };
  auto exif = [](uint32_t rating) {
    return "Exif" + std::string(2, '\0') + Tiff(8, 1, Entry(0x4746, 3, 1, rating << 16) + Four(0));
  };
  struct Case {
    const char* what;
    Description description;
    std::string exif;
    int rating;
  } const cases[] = {
      {"the sidecar's first", {xmp("2"), "", xmp("5")}, exif(3), 5},
      {"then the XMP's", {xmp("2"), "", XmpPacket("")}, exif(3), 2},
      {"then the EXIF's", {XmpPacket(""), "", ""}, exif(3), 3},
      {"none: unrated", {"", "", ""}, "", 0},
      {"a broken sidecar says nothing", {xmp("4"), "", "<broken"}, "", 4},
      {"written as a decimal", {xmp("3.0"), "", ""}, "", 3},
      {"rejected", {xmp("-1"), "", ""}, exif(5), -1},
      {"more than five", {xmp("7"), "", ""}, "", 5},
      {"no number: the next says", {xmp("nan"), "", ""}, exif(2), 2},
      {"Windows' rejection, a SHORT of 0xFFFF", {"", "", ""}, exif(0xFFFF), -1},
      {"an EXIF rating past five", {"", "", ""}, exif(9), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(RatingOf(c.description, c.exif), c.rating) << c.what;
}
