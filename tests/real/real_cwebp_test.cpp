// Runs the built program with the real cwebp on real images.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files.h"
#include "harness.h"
#include "photo_fixture.h"
#include "real_encoder.h"

std::string RealCwebp() { return CWEBP; }
std::string RealDwebp() { return DWEBP; }

namespace {

bool IsWebp(const std::string& bytes) {
  return bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0;
}

// dwebp decodes the file: it is a WebP image, not only its header.
bool Decodes(const Workspace& ws, const std::string& webp) {
  return RunAndWaitAll({DWEBP, ws.At(webp), "-o", ws.At("../decoded.png")}, ws.work(), "")
             .exit_code == 0;
}

TEST(RealEncoder, ConvertsTheSampleImagesIntoTheMirrorTree) {
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  std::string sample = platform::JoinPath(SAMPLE_DIR, "photos");
  for (const char* name :
       {"sunset.png", "harbour.jpg", "lighthouse.jpg", "trip/beach.png", "trip/hills.jpg"}) {
    ws.File(std::string("pics/") + name, ReadBytes(sample + "/" + name));
  }
  ws.File("pics/trip/notes.txt", "not an image");

  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto tree = Snapshot(ws.work());
  for (const char* webp : {"sunset", "harbour", "lighthouse", "trip/beach", "trip/hills"}) {
    std::string path = std::string("pics_lin/pics/") + webp + ".webp";
    EXPECT_TRUE(IsWebp(tree[path])) << path;
    EXPECT_TRUE(Decodes(ws, path)) << path;
  }
  EXPECT_EQ(tree.count("pics_lin/pics/trip/notes.webp"), 0u);
  // Stored 64 x 48, a quarter anticlockwise, and tagged to be shown turned
  // a quarter clockwise: the lighthouse stands upright, 48 x 64.
  std::string ppm = ws.At("../lighthouse.ppm");
  RunAndWaitAll({DWEBP, ws.At("pics_lin/pics/lighthouse.webp"), "-ppm", "-o", ppm}, ws.work(), "");
  Pixels shown = ReadPpm(ReadBytes(ppm));
  EXPECT_EQ(shown.width, 48);
  EXPECT_EQ(shown.height, 64);
}

TEST(RealEncoder, MakesCopiesOfRealRawsOrNamesWhyNotAndNeverCrashes) {
  // Raws no one here made: exiv2's test data (Debian's source of it, its
  // folder in REAL_RAWS), pruned by exiv2 and broken on purpose to find
  // bugs. An iPhone 12 Pro's DNG, 4032 x 3024 turned by its Orientation 6,
  // is cut off before its preview: a copy of LibRaw's rendering, named as
  // cut short. Every other one is named with why it has no copy.
  const char* folder = std::getenv("REAL_RAWS");
  if (folder == nullptr) GTEST_SKIP() << "REAL_RAWS names no folder of exiv2's test data";
  const std::vector<std::string> suffixes = {".dng", ".cr2", ".cr3", ".crw", ".nef", ".arw",
                                             ".raf", ".orf", ".rw2", ".pef", ".srw", ".mrw"};
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  std::vector<std::string> raws;
  for (const DirEntry& entry : ListAll(folder)) {
    size_t dot = entry.name.rfind('.');
    std::string suffix = dot == std::string::npos ? "" : entry.name.substr(dot);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), ::tolower);
    if (std::find(suffixes.begin(), suffixes.end(), suffix) == suffixes.end()) continue;
    ws.File("raws/" + entry.name, ReadBytes(platform::JoinPath(folder, entry.name)));
    raws.push_back(entry.name);
  }
  ASSERT_THAT(raws, ::testing::Contains("IMG_1361.dng"));
  Outcome run = ws.RunWith({"--quiet", "raws"}, "");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  for (const std::string& raw : raws) {
    const std::string quoted = "'" + ws.At("raws/" + raw) + "'";
    if (raw == "IMG_1361.dng") {
      EXPECT_THAT(run.err, ::testing::HasSubstr(quoted + " is cut short"));
      continue;
    }
    EXPECT_THAT(run.err, ::testing::HasSubstr(quoted + " has no copy: ")) << raw;
  }
  std::string ppm = ws.At("../iphone.ppm");
  RunAndWaitAll({DWEBP, ws.At("raws_lin/raws/IMG_1361.webp"), "-ppm", "-o", ppm}, ws.work(), "");
  Pixels shown = ReadPpm(ReadBytes(ppm));
  EXPECT_EQ(shown.width, 3024);
  EXPECT_EQ(shown.height, 4032);
  EXPECT_THAT(ListAll(ws.At("raws_lin")), ::testing::SizeIs(2)) << "a picture or part file left";
}

TEST(RealEncoder, MakesTheCopyOfACmykJpegInSrgbThroughTheSystemsCmykProfile) {
  // Inks on paper, through Ghostscript's CMYK profile, which Debian
  // installs (the Windows build has none: it needs the photo's own).
  // None is the paper's white; black ink alone, near black;
  // cyan alone, far more green and blue than red; yellow alone, far more
  // red and green than blue.
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  ws.File("pics/print.jpg", MakeCmykJpeg(64, 16, [](int x, int) {
            return x < 16   ? Cmyk{}
                   : x < 32 ? Cmyk{0, 0, 0, 255}
                   : x < 48 ? Cmyk{255, 0, 0, 0}
                            : Cmyk{0, 0, 255, 0};
          }));
  Outcome run = ws.RunWith({"--quality", "90", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string ppm = ws.At("../print.ppm");
  RunAndWaitAll({DWEBP, ws.At("pics_lin/pics/print.webp"), "-ppm", "-o", ppm}, ws.work(), "");
  Pixels shown = ReadPpm(ReadBytes(ppm));
  ASSERT_EQ(shown.width, 64);
  const Rgb paper = shown.At(8, 8), black = shown.At(24, 8), cyan = shown.At(40, 8),
            yellow = shown.At(56, 8);
  EXPECT_GT(std::min({paper.r, paper.g, paper.b}), 235) << paper;
  EXPECT_LT(std::max({black.r, black.g, black.b}), 80) << black;
  EXPECT_GT(std::min(cyan.g, cyan.b), cyan.r + 60) << cyan;
  EXPECT_GT(std::min(yellow.r, yellow.g), yellow.b + 60) << yellow;
}

TEST(RealEncoder, TypicalRun) {
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  ws.File("pics/s/b.jpg", ReadBytes(std::string(SAMPLE_DIR) + "/photos/harbour.jpg"));
  ws.File("pics/s/c.txt", "text");
  EXPECT_EQ(ws.Run("pics\n").exit_code, 0);
  auto tree = Snapshot(ws.work());
  EXPECT_TRUE(Decodes(ws, "pics_lin/pics/s/b.webp"));
  EXPECT_EQ(tree.count("pics_lin/pics/s/c.webp"), 0u);
  EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
}

// A photo-sized image of noise, as binary PPM, which cwebp reads whatever
// the file's name says.
std::string NoiseImage(uint32_t seed, int width = 1024, int height = 768) {
  std::string image = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int i = 0; i < width * height * 3; ++i) {
    seed = seed * 1664525u + 1013904223u;
    image += static_cast<char>(seed >> 24);
  }
  return image;
}

TEST(RealEncoder, NamesEveryImageThatAFullDiskLeftWithoutACopy) {
  Workspace ws;
  // A working directory with room for a few outputs; the images lie
  // outside it, behind a link, so that they take none of that room.
  if (mount("tmpfs", ws.work().c_str(), "tmpfs", 0, "size=128k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here: " << strerror(errno);
  }
  ws.InstallEncoder(CWEBP);
  const int kImages = 30;  // about 15 KB of WebP each
  std::string images = ws.At("../images"), error;
  platform::MakeFolders(images, &error);
  for (int i = 0; i < kImages; ++i) {
    WriteBytes(images + "/" + std::to_string(10 + i) + ".ppm", NoiseImage(i, 256, 192));
  }
  ASSERT_EQ(symlink(images.c_str(), ws.At("pics").c_str()), 0);

  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  // An encoder still running when the run ended was never checked.
  int unchecked = 0, named_count = 0, decoded = 0;
  for (int i = 0; i < kImages; ++i) {
    std::string webp = "pics_lin/pics/" + std::to_string(10 + i) + ".webp";
    bool named = run.err.find("webpmirror: '" + ws.At("pics/" + std::to_string(10 + i) + ".ppm") +
                              "' has no copy: ") != std::string::npos;
    named_count += named;
    if (named) {
      EXPECT_FALSE(platform::StatusOf(ws.At(webp)).read) << webp << " left behind";
    } else if (Decodes(ws, webp)) {
      ++decoded;
    } else {
      ++unchecked;
    }
  }
  EXPECT_LE(unchecked, AllowedProcessors()) << run.err;
  EXPECT_GT(named_count, 0) << "the disk never filled";
  // Not always the first image's: while its encoder works, others can end
  // one after another and fill the disk before it writes.
  EXPECT_GT(decoded, 0) << "no output had room";
  umount2(ws.work().c_str(), MNT_DETACH);
}

TEST(RealEncoder, KeepsTheLaterOfTwoImagesWithOneOutputAsItsOwnEncode) {
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  ws.File("pics/p.jpg", NoiseImage(1));
  ws.File("pics/p.old.jpg", NoiseImage(2));  // the later one: same stem p
  ws.File("pics/s/a.jpg", NoiseImage(3));
  ws.File("pics/s/a.png", NoiseImage(4));
  EXPECT_EQ(ws.Run("pics\n").exit_code, 0);
  auto tree = Snapshot(ws.work());
  for (const auto& kept : {std::make_pair("pics/p.old.jpg", "pics_lin/pics/p.webp"),
                           std::make_pair("pics/s/a.png", "pics_lin/pics/s/a.webp")}) {
    ASSERT_EQ(RunAndWaitAll(
                  {CWEBP, "-quiet", "-q", "10", ws.At(kept.first), "-o", ws.At("../alone.webp")},
                  ws.work(), "")
                  .exit_code,
              0);
    EXPECT_TRUE(tree[kept.second] == ReadBytes(ws.At("../alone.webp")))
        << kept.second << " is not the encode of " << kept.first << " alone";
  }
}

TEST(RealEncoder, WritesWholeImagesWhenStandardErrorIsClosedOrGoesNowhere) {
  for (ErrorStream stream : {ErrorStream::kClosed, ErrorStream::kPipeClosedByReader}) {
    Workspace ws;
    ws.InstallEncoder(CWEBP);
    std::string sample = platform::JoinPath(SAMPLE_DIR, "photos");
    for (const char* name : {"sunset.png", "harbour.jpg", "trip/beach.png", "trip/hills.jpg"}) {
      ws.File(std::string("pics/") + name, ReadBytes(sample + "/" + name));
    }
    ws.Folder("pics_lin/pics/trip");  // so that the run itself reports, too
    Outcome run = ws.Run("pics\n", {}, stream);
    EXPECT_EQ(run.exit_code, 0);
    auto tree = Snapshot(ws.work());
    for (const char* webp : {"sunset", "harbour", "trip/beach", "trip/hills"}) {
      std::string path = std::string("pics_lin/pics/") + webp + ".webp";
      EXPECT_TRUE(Decodes(ws, path)) << path;
    }
    EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
  }
}

}  // namespace
