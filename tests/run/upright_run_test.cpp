// Photos stored turned or in other colours, as the run hands them to the
// test encoder: a picture of the photo as shown in place of the photo,
// beside the mirror's record, gone once its encoder has ended.
#include "photo_fixture.h"
#include "run_fixture.h"

namespace {

using ::testing::UnorderedElementsAre;

std::string Plain() {
  return MakeJpeg(16, 8, [](int x, int) { return Rgb{x * 16, 0, 0}; });
}
std::string Turned() { return WithExif(Plain(), OrientationTiff(6)); }
std::string WideColours() { return WithProfile(Plain(), LinearProfile()); }

std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const DirEntry& entry : entries) names.push_back(entry.name);
  return names;
}

TEST_F(RunTest, FeedsTheEncoderOfAPhotoThatNeedsItAPictureAndLeavesNoFile) {
  ws.File("pics/plain.jpg", Plain());
  ws.File("pics/turned.jpg", Turned());
  ws.File("pics/s/wide.jpg", WideColours());
  ws.File("pics/s/sRGB.png", "a PNG is never read");
  for (bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "--wait" : "not waited");
    ws.ForgetRecords();
    Outcome run = waits ? ws.RunWith({"--wait", "pics"}, "") : ws.Run("pics\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Each output, by what its encoder read: a file it was named, or a
    // picture fed to its standard input ("-- -" after its output), and
    // the size it was told.
    std::map<std::string, std::string> read, fed;
    std::map<std::string, std::vector<std::string>> size;
    for (const EncoderRecord& record : ws.Records()) {
      const std::vector<std::string>& call = record.args;
      const bool from_input = call.size() > 5 && call[call.size() - 2] == "--";
      const std::string output = from_input ? call[call.size() - 3] : call.back();
      read[output] = from_input ? call.back() : call[call.size() - 3];
      fed[output] = record.fed;
      size[output] = {call.begin() + 3, call.end() - (from_input ? 4 : 3)};
      EXPECT_GT(record.end, 0) << "its encoder still runs";
    }
    EXPECT_EQ(read.size(), 4u);
    EXPECT_EQ(read[ws.At("pics_lin/pics/plain.webp")], ws.At("pics/plain.jpg"));
    EXPECT_EQ(read[ws.At("pics_lin/pics/s/sRGB.webp")], ws.At("pics/s/sRGB.png"));
    EXPECT_EQ(read[ws.At("pics_lin/pics/turned.webp")], "-");
    EXPECT_EQ(read[ws.At("pics_lin/pics/s/wide.webp")], "-");
    // Plain() is 16 x 8; turned a quarter, it shows 8 x 16: planes of
    // 8 x 16 and twice 4 x 8, all of them fed.
    using Size = std::vector<std::string>;
    EXPECT_EQ(size[ws.At("pics_lin/pics/turned.webp")], (Size{"-s", "8", "16"}));
    EXPECT_EQ(size[ws.At("pics_lin/pics/s/wide.webp")], (Size{"-s", "16", "8"}));
    EXPECT_EQ(size[ws.At("pics_lin/pics/plain.webp")], Size{});
    EXPECT_EQ(fed[ws.At("pics_lin/pics/turned.webp")].size(), 8u * 16 + 2 * 4 * 8);
    EXPECT_EQ(fed[ws.At("pics_lin/pics/s/wide.webp")].size(), 16u * 8 + 2 * 8 * 4);
    EXPECT_EQ(fed[ws.At("pics_lin/pics/plain.webp")], "");
    EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/turned.webp")), FakeWebp("-"));
    // No picture is ever a file, among the copies or beside them.
    EXPECT_THAT(Names(ListAll(ws.At("pics_lin"))), UnorderedElementsAre("pics", "pics.webpmirror"));
    EXPECT_THAT(Names(ListAll(ws.At("pics_lin/pics"))),
                UnorderedElementsAre("plain.webp", "turned.webp", "s"));
  }
}

TEST_F(RunTest, KeepsTheProfileOfAPngInOtherColoursAndOfNoOther) {
  auto red = [](int, int) { return Rgb{200, 0, 0}; };
  ws.File("pics/wide.png", MakePng(4, 4, red, LinearProfile()));
  ws.File("pics/s/wide.png", MakePng(4, 4, red, LinearProfile()));
  ws.File("pics/plain.png", MakePng(4, 4, red));
  ws.File("pics/s/said.png", MakePng(4, 4, red, LinearProfile(), true));  // an sRGB chunk
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto keeping = [&](const std::string& input, const std::string& output) {
    std::vector<std::string> call = Call(input, output);
    call.insert(call.begin() + 3, {"-metadata", "icc"});
    return call;
  };
  EXPECT_EQ(Sorted(Started()), Sorted({keeping("pics/wide.png", "pics_lin/pics/wide.webp"),
                                       keeping("pics/s/wide.png", "pics_lin/pics/s/wide.webp"),
                                       Call("pics/plain.png", "pics_lin/pics/plain.webp"),
                                       Call("pics/s/said.png", "pics_lin/pics/s/said.webp")}));
}

TEST_F(RunTest, DeletesThePicturesOfRunsThatHaveEndedAndNoneOfARunStillGoing) {
  ws.File("pics/a.png");
  std::string suffix = ".yuv";
  const std::string left = "pics_lin/pics.webpmirror.4000000000.7" + suffix;
  // Pictures were JPEG files before.
  const std::string left_before = "pics_lin/pics.webpmirror.4000000000.8.jpg";
  const std::string held = "pics_lin/pics.webpmirror.1.2" + suffix;
  // Not a picture by its name: the user's, or another's.
  const std::vector<std::string> others = {
      "pics_lin/pics.webpmirror.1.x" + suffix, "pics_lin/pics.webpmirror.1" + suffix,
      "pics_lin/other.webpmirror.1.2" + suffix, "pics_lin/pics/pics.webpmirror.1.2" + suffix};
  ws.File(left, "left by a killed run");
  ws.File(left_before, "left by a killed run");
  for (const std::string& other : others) ws.File(other, "not a picture");
  platform::HeldFile going;
  std::string error;
  ASSERT_TRUE(going.Make(ws.At(held), &error)) << error;
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree.count(left), 0u);
  EXPECT_EQ(tree.count(left_before), 0u);
  EXPECT_EQ(tree.count(held), 1u) << "another run's, still going";
  for (const std::string& other : others) EXPECT_EQ(tree[other], "not a picture") << other;
}

}  // namespace
