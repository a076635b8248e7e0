// The real encoder's copies of photos stored turned, in other colours than
// sRGB, and larger than asked: decoded, they are the photos as shown, in
// sRGB, at the size asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "harness.h"
#include "photo_fixture.h"
#include "raw_fixture.h"
#include "real_encoder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// The copy's pixels, as dwebp decodes them.
Pixels Decoded(const Workspace& ws, const std::string& webp) {
  std::string ppm = ws.At("../decoded.ppm");
  RunAndWaitAll({RealDwebp(), ws.At(webp), "-ppm", "-o", ppm}, ws.work(), "");
  return ReadPpm(ReadBytes(ppm));
}

// Which of the four colours a decoded pixel is nearest: the encoder's
// losses move it a little.
Rgb Nearest(const Rgb& pixel) {
  Rgb best;
  int least = 1 << 30;
  for (const Rgb& colour : {kRed, kGreen, kBlue, kWhite}) {
    int d =
        std::abs(pixel.r - colour.r) + std::abs(pixel.g - colour.g) + std::abs(pixel.b - colour.b);
    if (d < least) least = d, best = colour;
  }
  return best;
}

// The colour nearest each corner of shown, a pixel in from its edges.
void ExpectCorners(const Pixels& shown, const Rgb& top_left, const Rgb& top_right,
                   const Rgb& bottom_left, const Rgb& bottom_right) {
  int right = shown.width - 2, bottom = shown.height - 2;
  EXPECT_EQ(Nearest(shown.At(1, 1)), top_left) << "top left";
  EXPECT_EQ(Nearest(shown.At(right, 1)), top_right) << "top right";
  EXPECT_EQ(Nearest(shown.At(1, bottom)), bottom_left) << "bottom left";
  EXPECT_EQ(Nearest(shown.At(right, bottom)), bottom_right) << "bottom right";
}

TEST(RealEncoder, MakesEachOrientationsCopyThePhotoAsShown) {
  // Stored 47 x 31, odd both ways as the halves of the colour planes are
  // not: red at the top left, green at the top right, blue at the bottom
  // left, white at the bottom right.
  std::string stored = MakeJpeg(47, 31, [](int x, int y) {
    return y < 16 ? (x < 24 ? kRed : kGreen) : (x < 24 ? kBlue : kWhite);
  });
  // Where each stored corner is shown: top left, top right, bottom left,
  // bottom right. 2 swaps left and right, 3 turns half round, 4 swaps top
  // and bottom; 5 to 8 swap the sides: 5 along the diagonal from the top
  // left, 6 a quarter clockwise (the bottom left goes to the top left),
  // 7 along the other diagonal, 8 a quarter anticlockwise.
  struct Case {
    int orientation;
    Rgb top_left, top_right, bottom_left, bottom_right;
  } cases[] = {
      {1, kRed, kGreen, kBlue, kWhite}, {2, kGreen, kRed, kWhite, kBlue},
      {3, kWhite, kBlue, kGreen, kRed}, {4, kBlue, kWhite, kRed, kGreen},
      {5, kRed, kBlue, kGreen, kWhite}, {6, kBlue, kRed, kWhite, kGreen},
      {7, kWhite, kGreen, kBlue, kRed}, {8, kGreen, kWhite, kRed, kBlue},
  };
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const Case& c : cases) {
    ws.File("pics/o" + std::to_string(c.orientation) + ".jpg",
            WithExif(stored, OrientationTiff(c.orientation, c.orientation % 2 == 0)));
  }
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    std::string copy = "pics_lin/pics/o" + std::to_string(c.orientation) + ".webp";
    Pixels shown = Decoded(ws, copy);
    bool sideways = c.orientation >= 5;
    ASSERT_EQ(shown.width, sideways ? 31 : 47);
    ASSERT_EQ(shown.height, sideways ? 47 : 31);
    ExpectCorners(shown, c.top_left, c.top_right, c.bottom_left, c.bottom_right);
    EXPECT_THAT(ReadBytes(ws.At(copy)), Not(HasSubstr("EXIF"))) << "a tag left for a viewer";
  }
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

// Linear light v / 255 in sRGB's encoding, by its definition.
int SrgbLevel(int linear) {
  double v = linear / 255.0;
  double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255));
}

TEST(RealEncoder, MakesTheCopyOfAPhotoInAnotherProfileInItsColoursInSrgb) {
  const Rgb kLevels{128, 64, 200};
  std::string plain = MakeJpeg(32, 32, [&](int, int) { return kLevels; });
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  // In a profile of linear light, and as sRGB (no profile).
  ws.File("pics/linear.jpg", WithProfile(plain, LinearProfile()));
  ws.File("pics/plain.jpg", plain);
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  Rgb linear = Decoded(ws, "pics_lin/pics/linear.webp").At(16, 16);
  EXPECT_NEAR(linear.r, SrgbLevel(kLevels.r), 8) << linear;
  EXPECT_NEAR(linear.g, SrgbLevel(kLevels.g), 8) << linear;
  EXPECT_NEAR(linear.b, SrgbLevel(kLevels.b), 8) << linear;
  Rgb as_stored = Decoded(ws, "pics_lin/pics/plain.webp").At(16, 16);
  EXPECT_NEAR(as_stored.r, kLevels.r, 8) << as_stored;
  EXPECT_NEAR(as_stored.g, kLevels.g, 8) << as_stored;
  EXPECT_NEAR(as_stored.b, kLevels.b, 8) << as_stored;
  EXPECT_THAT(ReadBytes(ws.At("pics_lin/pics/linear.webp")), Not(HasSubstr("ICCP")));
}

TEST(RealEncoder, MakesTheCopyOfACmykJpegThroughItsOwnProfile) {
  // Cyan ink, which the system's CMYK profile shows cyan: its own profile
  // shows it as L* 50, Y = ((50 + 16) / 116)^3 of white's light, which
  // sRGB encodes as 1.055 * Y^(1 / 2.4) - 0.055 of 255.
  const double light = std::pow(66.0 / 116, 3);
  const int level = static_cast<int>(std::lround(255 * (1.055 * std::pow(light, 1 / 2.4) - 0.055)));
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/print.jpg", WithProfile(MakeCmykJpeg(32, 16,
                                                     [](int, int) {
                                                       return Cmyk{255, 0, 0, 0};
                                                     }),
                                        GreyInksProfile()));
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Rgb paper = Decoded(ws, "pics_lin/pics/print.webp").At(16, 8);
  for (int channel : {paper.r, paper.g, paper.b}) EXPECT_NEAR(channel, level, 6) << paper;
}

TEST(RealEncoder, KeepsTheProfileOfAPngInAnotherProfileAndOfNoOther) {
  auto colour = [](int x, int y) { return Rgb{x * 8, y * 8, 128}; };
  const std::string profile = LinearProfile();
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/linear.png", MakePng(32, 32, colour, profile));
  ws.File("pics/plain.png", MakePng(32, 32, colour));
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // WebP's ICCP chunk holds the profile as it is.
  std::string kept = ReadBytes(ws.At("pics_lin/pics/linear.webp"));
  EXPECT_THAT(kept, HasSubstr("ICCP"));
  EXPECT_THAT(kept, HasSubstr(profile));
  EXPECT_EQ(Decoded(ws, "pics_lin/pics/linear.webp").width, 32);
  EXPECT_THAT(ReadBytes(ws.At("pics_lin/pics/plain.webp")), Not(HasSubstr("ICCP")));
}

TEST(RealEncoder, NamesAPhotoItCannotDecodeAsWithoutACopy) {
  // A JPEG's header with an Exif segment that turns it, and no image: read
  // as untagged, since its header never ends.
  std::string tagged =
      WithExif(MakeJpeg(16, 16, [](int, int) { return kRed; }), OrientationTiff(6));
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/header.jpg", tagged.substr(0, tagged.find("\xFF\xDA")));
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("webpmirror: '" + ws.At("pics/header.jpg") + "' has no copy: "));
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

TEST(RealEncoder, MakesACopyOfWhatThereIsOfAJpegCutShortAndNamesIt) {
  // Red above, noise below, so that most of the file is image data; the
  // transfer stopped two thirds of the way in. One with data of its own
  // after its image is whole.
  std::string jpeg = MakeJpeg(64, 48, [](int x, int y) {
    return y < 16 ? kRed : Rgb{(x * 97 + y * 31) % 256, (x * 13 + y * 71) % 256, (x * y) % 256};
  });
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3));
  ws.File("pics/trailer.jpg", jpeg + "SEFT trailer");
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("webpmirror: '" + ws.At("pics/cut.jpg") +
                                 "' is cut short: its copy shows only what is there\n"));
  EXPECT_THAT(run.err, Not(HasSubstr("trailer.jpg")));
  for (const char* copy : {"pics_lin/pics/cut.webp", "pics_lin/pics/trailer.webp"}) {
    SCOPED_TRACE(copy);
    Pixels shown = Decoded(ws, copy);
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);
    EXPECT_EQ(Nearest(shown.At(32, 4)), kRed) << "its first rows, whole";
  }
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

// A HEIF photo that tests/images/make-heif.py made, copied beside the tests.
std::string Heif(const std::string& name) { return ReadBytes("test-images/" + name + ".heic"); }

TEST(RealEncoder, MakesTheCopyOfAHeifPhotoAsItsOwnTransformsShowItOnce) {
  // Stored 64 x 48: red at the top left, green at the top right, blue at
  // the bottom left, white at the bottom right. irot turns it a quarter
  // anticlockwise for each of its steps; imir 0 swaps top and bottom, 1
  // left and right (as HEIF's second edition says), after the turn; clap
  // keeps 40 x 30, or 47 x 31 (odd both ways), from the top left. An
  // iPhone's portrait says its turn in irot and again in EXIF (6, a quarter
  // clockwise, as irot 3 is): it is turned once.
  struct Case {
    std::string name;
    int width, height;
    Rgb top_left, top_right, bottom_left, bottom_right;
  } cases[] = {
      {"quadrants", 64, 48, kRed, kGreen, kBlue, kWhite},
      {"irot1", 48, 64, kGreen, kWhite, kRed, kBlue},
      {"irot2", 64, 48, kWhite, kBlue, kGreen, kRed},
      {"irot3", 48, 64, kBlue, kRed, kWhite, kGreen},
      {"imir0", 64, 48, kBlue, kWhite, kRed, kGreen},
      {"imir1", 64, 48, kGreen, kRed, kWhite, kBlue},
      {"irot1-imir0", 48, 64, kRed, kBlue, kGreen, kWhite},
      {"clap", 40, 30, kRed, kGreen, kBlue, kWhite},
      {"odd", 47, 31, kRed, kGreen, kBlue, kWhite},
      {"irot3-exif6", 48, 64, kBlue, kRed, kWhite, kGreen},
  };
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const Case& c : cases) ws.File("pics/" + c.name + ".heic", Heif(c.name));
  // Known by what it holds, not by its name, in a subfolder too.
  ws.File("pics/s/renamed.jpg", Heif("irot1"));
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels shown = Decoded(ws, "pics_lin/pics/" + c.name + ".webp");
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    ExpectCorners(shown, c.top_left, c.top_right, c.bottom_left, c.bottom_right);
  }
  Pixels renamed = Decoded(ws, "pics_lin/pics/s/renamed.webp");
  EXPECT_EQ(renamed.width, 48);
  EXPECT_EQ(Nearest(renamed.At(1, 1)), kGreen);
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

TEST(RealEncoder, MakesTheCopyOfAHeifPhotoInItsColoursInSrgb) {
  // Each stores the levels 128, 64, 200: in linear light by an ICC
  // profile or by nclx (transfer 8), and in 10 bits (514, 257, 803 of 1023).
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const char* name : {"linear-icc", "linear-nclx", "deep"}) {
    ws.File(std::string("pics/") + name + ".heic", Heif(name));
  }
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char* name : {"linear-icc", "linear-nclx"}) {
    Rgb shown = Decoded(ws, std::string("pics_lin/pics/") + name + ".webp").At(16, 16);
    EXPECT_NEAR(shown.r, SrgbLevel(128), 8) << name << " " << shown;
    EXPECT_NEAR(shown.g, SrgbLevel(64), 8) << name << " " << shown;
    EXPECT_NEAR(shown.b, SrgbLevel(200), 8) << name << " " << shown;
  }
  Rgb deep = Decoded(ws, "pics_lin/pics/deep.webp").At(16, 16);
  EXPECT_NEAR(deep.r, 128, 8) << deep;
  EXPECT_NEAR(deep.g, 64, 8) << deep;
  EXPECT_NEAR(deep.b, 200, 8) << deep;
}

TEST(RealEncoder, KeepsTheAlphaOfAHeifPhoto) {
  // Opaque red on the left, wholly transparent on the right.
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/alpha.heic", Heif("alpha"));
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string pam = ws.At("../decoded.pam");
  RunAndWaitAll({RealDwebp(), ws.At("pics_lin/pics/alpha.webp"), "-pam", "-o", pam}, ws.work(), "");
  std::string decoded = ReadBytes(pam);
  const std::string kEnd = "ENDHDR\n";
  ASSERT_THAT(decoded, HasSubstr("WIDTH 32\nHEIGHT 32\nDEPTH 4"));
  std::string pixels = decoded.substr(decoded.find(kEnd) + kEnd.size());
  // Channel c of pixel (x, y), RGBA.
  auto sample = [&](size_t x, size_t y, size_t c) {
    return static_cast<uint8_t>(pixels[(y * 32 + x) * 4 + c]);
  };
  EXPECT_EQ(sample(4, 16, 3), 255);
  EXPECT_EQ(sample(28, 16, 3), 0);
  EXPECT_NEAR(sample(4, 16, 0), 255, 8) << "red";
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

TEST(RealEncoder, NamesEachBrokenHeifPhotoWithoutACopyAndGoesOn) {
  const std::string whole = Heif("quadrants");
  // ispe's width and height, after its type and the full box's 4 bytes.
  std::string lying = whole;
  size_t ispe = lying.find("ispe") + 8;
  lying.replace(ispe, 8, std::string("\0\0\xff\xff\0\0\xff\xff", 8));
  // The coded image's bytes, in the mdat box at the end, all changed.
  std::string garbled = whole;
  size_t mdat = garbled.find("mdat") + 4;
  garbled.replace(mdat, garbled.size() - mdat, std::string(garbled.size() - mdat, '\xff'));
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/cut.heic", whole.substr(0, whole.size() / 2));
  ws.File("pics/ftyp.heic", whole.substr(0, 28));
  ws.File("pics/lying.heic", lying);
  ws.File("pics/garbled.heic", garbled);
  ws.File("pics/whole.heic", whole);
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  for (const char* name : {"cut", "ftyp", "lying", "garbled"}) {
    EXPECT_THAT(run.err,
                HasSubstr("'" + ws.At(std::string("pics/") + name + ".heic") + "' has no copy: "));
  }
  // Its line names the size it says it has and the limit it is over.
  size_t lying_line = run.err.find("lying.heic' has no copy: ");
  ASSERT_NE(lying_line, std::string::npos) << run.err;
  EXPECT_THAT(run.err.substr(lying_line, run.err.find('\n', lying_line) - lying_line),
              AllOf(HasSubstr("65535x65535"), HasSubstr("16383")));
  // The whole one's copy alone, and no picture left beside the record.
  EXPECT_THAT(ListAll(ws.At("pics_lin/pics")), ::testing::SizeIs(1));
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2));
  EXPECT_EQ(Decoded(ws, "pics_lin/pics/whole.webp").width, 64);
}

}  // namespace

// The size in a lossy WebP file's frame header, as cwebp writes one
// without metadata: the "VP8 " chunk first, its 14-bit width and height.
std::pair<int, int> SizeOfWebp(const std::string& webp) {
  if (webp.size() < 30 || webp.compare(12, 4, "VP8 ") != 0) return {0, 0};
  auto at = [&](size_t i) {
    return static_cast<uint8_t>(webp[i]) | static_cast<uint8_t>(webp[i + 1]) << 8;
  };
  return {at(26) & 0x3FFF, at(28) & 0x3FFF};
}

// Red at the top left, green at the top right, blue at the bottom left,
// white at the bottom right of a width x height photo.
std::function<Rgb(int, int)> Quadrants(int width, int height) {
  return [=](int x, int y) {
    return y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
  };
}

TEST(RealEncoder, MakesEachCopyAtMostTheSizeAskedForAndNeverLarger) {
  // --max-size 48: the longer side as shown 48, the other in proportion,
  // rounded; a smaller photo keeps its size. Orientation 6 turns a quarter
  // clockwise: the stored bottom left is shown at the top left.
  struct Case {
    std::string name;
    std::string photo;
    int width, height;
    Rgb top_left, top_right, bottom_left, bottom_right;
  } cases[] = {
      {"pics/camera.jpg", MakeJpeg(96, 64, Quadrants(96, 64), true), 48, 32, kRed, kGreen, kBlue,
       kWhite},
      {"pics/odd.jpg", MakeJpeg(100, 60, Quadrants(100, 60)), 48, 29, kRed, kGreen, kBlue, kWhite},
      {"pics/turned.jpg", WithExif(MakeJpeg(96, 64, Quadrants(96, 64), true), OrientationTiff(6)),
       32, 48, kBlue, kRed, kWhite, kGreen},
      {"pics/small.jpg", MakeJpeg(40, 30, Quadrants(40, 30)), 40, 30, kRed, kGreen, kBlue, kWhite},
      {"pics/s/drawn.png", MakePng(96, 64, Quadrants(96, 64)), 48, 32, kRed, kGreen, kBlue, kWhite},
      {"pics/phone.heic", Heif("quadrants"), 48, 36, kRed, kGreen, kBlue, kWhite},
      {"pics/standing.heic", Heif("irot1"), 36, 48, kGreen, kWhite, kRed, kBlue},
  };
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const Case& c : cases) ws.File(c.name, c.photo);
  Outcome run = ws.RunWith({"--max-size", "48", "--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.err, Not(HasSubstr("16383"))) << "no panorama here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string copy = "pics_lin/" + c.name.substr(0, c.name.rfind('.')) + ".webp";
    Pixels shown = Decoded(ws, copy);
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    ExpectCorners(shown, c.top_left, c.top_right, c.bottom_left, c.bottom_right);
  }
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

// The four colours of Quadrants, each stored corner going where
// orientation shows it (as the JPEG test above spells out).
struct Corners {
  Rgb top_left, top_right, bottom_left, bottom_right;
};
Corners Shown(Corners stored, int orientation) {
  const Rgb tl = stored.top_left, tr = stored.top_right, bl = stored.bottom_left,
            br = stored.bottom_right;
  switch (orientation) {
    case 2:
      return {tr, tl, br, bl};
    case 3:
      return {br, bl, tr, tl};
    case 4:
      return {bl, br, tl, tr};
    case 5:
      return {tl, bl, tr, br};
    case 6:
      return {bl, tl, br, tr};
    case 7:
      return {br, tr, bl, tl};
    case 8:
      return {tr, br, tl, bl};
    default:
      return stored;
  }
}

TEST(RealEncoder, MakesTheCopyOfARawFromItsPreviewOrItsDevelopmentTurnedOnce) {
  // A 64 x 48 raw that LibRaw develops into red, green, blue and white
  // quadrants; its camera's preview is drawn turned half round, so that
  // each copy shows which one it was made of. A preview at least the
  // copy's size makes it, turned as the raw is; a smaller one, or one
  // that is no whole JPEG, does not; a preview stored as the raw is shown
  // already is not turned again.
  const Corners raw{kRed, kGreen, kBlue, kWhite}, preview{kWhite, kBlue, kGreen, kRed};
  auto drawn = [](Corners corners, int width, int height) {
    return MakeJpeg(
        width, height,
        [=](int x, int y) {
          return y < height / 2 ? (x < width / 2 ? corners.top_left : corners.top_right)
                                : (x < width / 2 ? corners.bottom_left : corners.bottom_right);
        },
        true);
  };
  struct Case {
    std::string name;
    int orientation;
    std::string preview;
    Corners made_of;
    bool turned;
    std::string thumbnail{};  // none
  };
  std::vector<Case> cases;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    cases.push_back(
        {"o" + std::to_string(orientation), orientation, drawn(preview, 64, 48), preview, true});
    cases.push_back({"developed" + std::to_string(orientation), orientation, "", raw, true});
  }
  cases.push_back({"small", 6, drawn(preview, 32, 24), raw, true});
  // Its IFD says 64 x 48, but the JPEG is cut off: the raw is developed.
  const std::string whole = drawn(preview, 64, 48);
  cases.push_back({"broken", 6, whole.substr(0, whole.size() / 2), raw, true});
  cases.push_back({"standing", 6, drawn(Shown(preview, 6), 48, 64), Shown(preview, 6), false});
  // Two previews, the second in IFD1, drawn as the raw is: LibRaw takes the
  // largest, whichever IFD holds it.
  cases.push_back({"two", 1, drawn(preview, 64, 48), preview, true, drawn(raw, 16, 12)});
  cases.push_back(
      {"two-small-first", 1, drawn(raw, 16, 12), preview, true, drawn(preview, 64, 48)});
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const Case& c : cases) {
    DngShape dng;
    dng.colour = Quadrants(64, 48);
    dng.orientation = c.orientation;
    dng.preview = c.preview;
    dng.thumbnail = c.thumbnail;
    ws.File("pics/" + c.name + ".dng", MakeDng(dng));
  }
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels shown = Decoded(ws, "pics_lin/pics/" + c.name + ".webp");
    const bool sideways = c.orientation >= 5;
    ASSERT_EQ(shown.width, sideways ? 48 : 64);
    ASSERT_EQ(shown.height, sideways ? 64 : 48);
    const Corners expected = c.turned ? Shown(c.made_of, c.orientation) : c.made_of;
    ExpectCorners(shown, expected.top_left, expected.top_right, expected.bottom_left,
                  expected.bottom_right);
  }
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}

TEST(RealEncoder, MakesARawsCopyOfTheSizeAskedOfWhatHoldsItAndNamesARawLibRawCannotRead) {
  // --max-size 24 of a 64 x 48 raw: 24 x 18, turned by 6 into 18 x 24. A
  // 32 x 24 preview (drawn turned half round, as above) holds it; without
  // one, half the raw (32 x 24) does.
  const Corners raw{kRed, kGreen, kBlue, kWhite}, preview{kWhite, kBlue, kGreen, kRed};
  auto dng = [](const std::string& preview_jpeg) {
    DngShape shape;
    shape.colour = Quadrants(64, 48);
    shape.orientation = 6;
    shape.preview = preview_jpeg;
    return MakeDng(shape);
  };
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/preview.dng", dng(MakeJpeg(32, 24, [&](int x, int y) {
            return y < 12 ? (x < 16 ? preview.top_left : preview.top_right)
                          : (x < 16 ? preview.bottom_left : preview.bottom_right);
          })));
  ws.File("pics/half.dng", dng(""));
  // Its mosaic cut off: LibRaw says why it has no copy.
  const std::string whole = dng("");
  ws.File("pics/cut.dng", whole.substr(0, whole.size() / 3));
  Outcome run = ws.RunWith({"--max-size", "24", "--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("'" + ws.At("pics/cut.dng") + "' has no copy: LibRaw: "));
  for (const auto& made : {std::make_pair("preview", preview), std::make_pair("half", raw)}) {
    SCOPED_TRACE(made.first);
    Pixels shown = Decoded(ws, std::string("pics_lin/pics/") + made.first + ".webp");
    ASSERT_EQ(shown.width, 18);
    ASSERT_EQ(shown.height, 24);
    const Corners expected = Shown(made.second, 6);
    ExpectCorners(shown, expected.top_left, expected.top_right, expected.bottom_left,
                  expected.bottom_right);
  }
}

TEST(RealEncoder, DevelopsALossyDngAndMakesTheCopyOfOneLibRawCannotDevelopOfItsPreview) {
  // Lossy DNGs, as Lightroom and Adobe's converter write them: their
  // colours in JPEG tiles. One whose tile is no JPEG cannot be developed:
  // its copy is its camera's 32 x 24 preview (drawn turned half round, as
  // above), turned as the raw is, and named; without a preview, LibRaw's
  // reason is the run's.
  const Corners raw{kRed, kGreen, kBlue, kWhite}, preview{kWhite, kBlue, kGreen, kRed};
  auto dng = [](RawData data, const std::string& preview_jpeg, bool as_adobe_writes = false) {
    DngShape shape;
    shape.colour = Quadrants(64, 48);
    shape.orientation = 6;
    shape.preview = preview_jpeg;
    shape.data = data;
    shape.as_adobe_writes = as_adobe_writes;
    return MakeDng(shape);
  };
  const std::string small_preview = MakeJpeg(32, 24, [&](int x, int y) {
    return y < 12 ? (x < 16 ? preview.top_left : preview.top_right)
                  : (x < 16 ? preview.bottom_left : preview.bottom_right);
  });
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/lossy.dng", dng(RawData::kLossyJpeg, small_preview));
  ws.File("pics/broken.dng", dng(RawData::kBrokenJpeg, small_preview));
  ws.File("pics/bare.dng", dng(RawData::kBrokenJpeg, ""));
  // DNG 1.7's JPEG XL, which LibRaw cannot read at all: libtiff finds its
  // preview in a SubIFD, or its RGB thumbnail in IFD0.
  ws.File("pics/jxl.dng", dng(RawData::kJpegXl, small_preview, true));
  ws.File("pics/jxl-thumbnail.dng", dng(RawData::kJpegXl, "", true));
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string why = "LibRaw: Corrupted data or unexpected EOF";
  EXPECT_THAT(run.err, HasSubstr("'" + ws.At("pics/broken.dng") + "': LibRaw cannot develop it (" +
                                 why + "): its copy is its camera's preview of 32x24\n"));
  EXPECT_THAT(run.err, HasSubstr("'" + ws.At("pics/bare.dng") + "' has no copy: " + why + "\n"));
  const std::string refused = "LibRaw: Unsupported file format or not RAW file";
  EXPECT_THAT(run.err, HasSubstr("'" + ws.At("pics/jxl.dng") + "': LibRaw cannot develop it (" +
                                 refused + "): its copy is its camera's preview of 32x24\n"));
  EXPECT_THAT(run.err,
              HasSubstr("'" + ws.At("pics/jxl-thumbnail.dng") + "': LibRaw cannot develop it (" +
                        refused + "): its copy is its camera's thumbnail of 16x12\n"));
  struct Made {
    std::string name;
    int width, height;
    Corners of;
  } made[] = {{"lossy", 48, 64, raw},
              {"broken", 24, 32, preview},
              {"jxl", 24, 32, preview},
              {"jxl-thumbnail", 12, 16, raw}};
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    Pixels shown = Decoded(ws, "pics_lin/pics/" + m.name + ".webp");
    ASSERT_EQ(shown.width, m.width);
    ASSERT_EQ(shown.height, m.height);
    const Corners expected = Shown(m.of, 6);
    ExpectCorners(shown, expected.top_left, expected.top_right, expected.bottom_left,
                  expected.bottom_right);
  }
}

TEST(RealEncoder, MakesTheCopyOfARawsAdobeRgbPreviewInSrgb) {
  // A camera set to Adobe RGB says so in its EXIF only. Its level 128, 200,
  // 64 is, by Adobe RGB (1998)'s gamma of 563/256 and primaries and by
  // sRGB's, the sRGB level spelled out below.
  const int adobe[3] = {128, 200, 64};
  double linear[3];
  for (int i = 0; i < 3; ++i) linear[i] = std::pow(adobe[i] / 255.0, 563.0 / 256);
  // Adobe RGB to XYZ, then XYZ to linear sRGB, both for D65.
  const double to_xyz[3][3] = {
      {0.5767, 0.1856, 0.1882}, {0.2973, 0.6274, 0.0753}, {0.0270, 0.0707, 0.9911}};
  const double to_srgb[3][3] = {
      {3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
  double xyz[3] = {}, srgb[3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) xyz[i] += to_xyz[i][j] * linear[j];
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) srgb[i] += to_srgb[i][j] * xyz[j];
  }
  auto encoded = [](double v) {
    v = std::min(1.0, std::max(0.0, v));
    return static_cast<int>(
        std::lround(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
  };
  DngShape shape;
  shape.colour = Quadrants(64, 48);
  shape.preview = MakeJpeg(64, 48, [&](int, int) { return Rgb{adobe[0], adobe[1], adobe[2]}; });
  shape.adobe_rgb = true;
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/adobe.dng", MakeDng(shape));
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  Rgb shown = Decoded(ws, "pics_lin/pics/adobe.webp").At(32, 24);
  EXPECT_NEAR(shown.r, encoded(srgb[0]), 8) << shown;
  EXPECT_NEAR(shown.g, encoded(srgb[1]), 8) << shown;
  EXPECT_NEAR(shown.b, encoded(srgb[2]), 8) << shown;
}

TEST(RealEncoder, AveragesFineDetailAwayAsItScalesDown) {
  // Columns of one pixel, black and white in turn: scaled to an eighth,
  // each pixel of the copy is the mean of the pixels it stands for, an
  // even grey (127.5), not bands of black or white.
  auto stripes = [](int x, int) { return x % 2 == 0 ? Rgb{} : kWhite; };
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/stripes.jpg", MakeJpeg(256, 64, stripes));
  ws.File("pics/camera.jpg", MakeJpeg(256, 64, stripes, true));
  ws.File("pics/drawn.png", MakePng(256, 64, stripes));
  Outcome run = ws.RunWith({"--max-size", "32", "--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const std::string name : {"stripes", "camera", "drawn"}) {
    SCOPED_TRACE(name);
    Pixels shown = Decoded(ws, "pics_lin/pics/" + name + ".webp");
    ASSERT_EQ(shown.width, 32);
    ASSERT_EQ(shown.height, 8);
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        EXPECT_NEAR(shown.At(x, y).g, 128, 24) << x << ", " << y;
      }
    }
  }
}

TEST(RealEncoder, ShowsStripesTooFineForItsCopyAsTheirEvenGreyWithoutBands) {
  // Stripes two pixels wide, a period of 4 of 4000, are a period of 1.08
  // pixels in a copy 1081 wide, finer than the two pixels a period it can
  // show: it shows their mean, an even grey, and no broad bands of light
  // and dark (moire), its standard deviation at most 4 of 255: at the
  // quality asked for by default, and at one that keeps what fine detail
  // the filter leaves. Saved at quality 90, as a camera saves it.
  auto stripes = [](int x, int) { return x / 2 % 2 == 0 ? Rgb{} : kWhite; };
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/fabric.jpg", MakeJpeg(4000, 1000, stripes, false, 90));
  for (const char* quality : {"10", "50"}) {
    SCOPED_TRACE(std::string("quality ") + quality);
    Outcome run = ws.RunWith({"--max-size", "1081", "--quality", quality, "--wait", "pics"}, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    Pixels shown = Decoded(ws, "pics_lin/pics/fabric.webp");
    ASSERT_EQ(shown.width, 1081);
    double sum = 0, squares = 0;
    const double count = 1.0 * shown.width * shown.height;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        const int green = shown.At(x, y).g;
        sum += green;
        squares += 1.0 * green * green;
      }
    }
    const double mean = sum / count;
    EXPECT_NEAR(mean, 127.5, 8);
    EXPECT_LE(std::sqrt(squares / count - mean * mean), 4);
  }
}

TEST(RealEncoder, ScalesAPanoramaToAWebpFilesLimitAndSaysSo) {
  // Wider than a WebP file can be: the longer side 16383, the other in
  // proportion (400 * 16383 / 20000 = 327.66, 300 * 16383 / 18000 =
  // 273.05). Orientation 8 turns a quarter anticlockwise: the stored top
  // right is shown at the top left.
  // At 4:2:0, as cameras store them.
  const std::string wide = MakeJpeg(20000, 400, Quadrants(20000, 400), true);
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/wide.jpg", wide);
  ws.File("pics/tall.jpg", WithExif(wide, OrientationTiff(8)));
  ws.File("pics/drawn.png", MakePng(18000, 300, Quadrants(18000, 300)));
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto notice = [&](const std::string& name, const std::string& photo, const std::string& copy) {
    return "webpmirror: '" + ws.At("pics/" + name) + "' is " + photo +
           ", more than a WebP file's 16383 pixels a side: its copy is " + copy + "\n";
  };
  EXPECT_THAT(run.err, HasSubstr(notice("wide.jpg", "20000x400", "16383x328")));
  EXPECT_THAT(run.err, HasSubstr(notice("tall.jpg", "400x20000", "328x16383")));
  EXPECT_THAT(run.err, HasSubstr(notice("drawn.png", "18000x300", "16383x273")));
  Pixels shown = Decoded(ws, "pics_lin/pics/wide.webp");
  ASSERT_EQ(shown.width, 16383);
  ASSERT_EQ(shown.height, 328);
  ExpectCorners(shown, kRed, kGreen, kBlue, kWhite);
  EXPECT_EQ(SizeOfWebp(ReadBytes(ws.At("pics_lin/pics/drawn.webp"))), std::make_pair(16383, 273));
  Pixels tall = Decoded(ws, "pics_lin/pics/tall.webp");
  ASSERT_EQ(tall.width, 328);
  ASSERT_EQ(tall.height, 16383);
  EXPECT_EQ(Nearest(tall.At(8, 8)), kGreen);
  EXPECT_EQ(Nearest(tall.At(320, 8)), kWhite);
  EXPECT_EQ(Nearest(tall.At(8, 16375)), kRed);
  EXPECT_EQ(Nearest(tall.At(320, 16375)), kBlue);
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2)) << "a picture left";
}
