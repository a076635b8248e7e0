// Runs the Windows program with the cwebp.exe built beside it from Debian's
// libwebp source, on images whose names are in several scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "files.h"
#include "harness.h"
#include "real_encoder.h"

namespace {

using ::testing::ElementsAre;

std::string Fixture(const std::string& name) {
  return platform::JoinPath(platform::JoinPath(BuildFolder(), "encoder-fixtures"), name);
}

std::string Tool(const std::string& name) {
  return platform::JoinPath(platform::JoinPath(BuildFolder(), "libwebp"), name + ".exe");
}

}  // namespace

std::string RealCwebp() { return Tool("cwebp"); }
std::string RealDwebp() { return Tool("dwebp"); }

namespace {

// Width and height of the image that dwebp.exe decodes the file into, or
// nothing when it cannot. A PPM needs no image library of Windows.
std::pair<int, int> DecodedSize(const Workspace& ws, const std::string& webp) {
  std::string ppm = ws.At("../decoded.ppm");
  Outcome decode = RunAndWaitAll({Tool("dwebp"), ws.At(webp), "-ppm", "-o", ppm}, ws.work(), "");
  if (decode.exit_code != 0) return {0, 0};
  std::istringstream header(ReadBytes(ppm));
  std::string magic;
  int width = 0, height = 0;
  header >> magic >> width >> height;
  return magic == "P6" ? std::make_pair(width, height) : std::make_pair(0, 0);
}

std::vector<std::string> ProgramLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("webpmirror: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(RealEncoder, ConvertsNamesInAnyScriptLikeDebiansCwebp) {
  Workspace ws;
  ws.InstallEncoder(Tool("cwebp"));
  const std::string tokyo = "pics/\xe6\x9d\xb1\xe4\xba\xac tower";                     // Tokyo
  const std::string greece = "pics/\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1";  // Greek
  const std::string summer = "pics/\xc3\xa9t\xc3\xa9";                                 // accented
  const std::string smile = summer + "/\xf0\x9f\x98\x80 smile";                        // emoji
  const std::string bread = summer + "/\xd1\x85\xd0\xbb\xd0\xb5\xd0\xb1";              // Cyrillic
  ws.File(tokyo + ".png", ReadBytes(Fixture("rgb.png")));
  ws.File(greece + ".jpg", ReadBytes(Fixture("harbour.jpg")));
  ws.File(smile + ".png", ReadBytes(Fixture("rgba.png")));
  ws.File(bread + ".jpg", ReadBytes(Fixture("harbour.jpg")));
  // One output p.webp: the later name in byte order, p.x.png, keeps it.
  ws.File("pics/p.jpg", ReadBytes(Fixture("harbour.jpg")));
  ws.File("pics/p.x.png", ReadBytes(Fixture("rgba.png")));

  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(ProgramLines(run.err),
              ElementsAre("webpmirror: '" + ws.At("pics/p.jpg") + "' has no copy: '" +
                          ws.At("pics/p.x.png") + "' has the same output '" +
                          ws.At("pics_lin/pics/p.webp") + "'"))
      << run.err;
  auto tree = Snapshot(ws.work());
  // A PNG is read without loss, so the same libwebp makes the same bytes.
  // The references are Debian's cwebp on these files, with the same options.
  for (const auto& [output, reference] :
       {std::make_pair(tokyo, "rgb.webp"), std::make_pair(smile, "rgba.webp"),
        std::make_pair(std::string("pics/p"), "rgba.webp")}) {
    std::string webp = "pics_lin/" + output + ".webp";
    EXPECT_TRUE(tree[webp] == ReadBytes(Fixture(reference)))
        << webp << " differs from " << reference;
  }
  // A JPEG goes through Windows' own decoder: the copy need only be the image.
  const std::pair<int, int> harbour_size(48, 32);  // as the sample's harbour.jpg says
  for (const std::string& output : {greece, bread}) {
    EXPECT_EQ(DecodedSize(ws, "pics_lin/" + output + ".webp"), harbour_size) << output;
  }
}

}  // namespace
