// Images that the first-dot rule maps to one output file.
#include <iomanip>
#include <map>
#include <sstream>

#include "run_fixture.h"

namespace {

// Whether the encodes of two records overlapped in time.
bool Overlap(const EncoderRecord& a, const EncoderRecord& b) {
  return a.start < b.end && b.start < a.end;
}

const std::string& OutputOf(const EncoderRecord& record) { return record.args.at(5); }

TEST_F(RunTest, NeverRunsTwoEncodersIntoOneOutputAtOnce) {
  // p.jpg, p.old.jpg and p.png all have the stem p; so have s/a.jpg and s/a.png.
  for (const char* name : {"p.jpg", "p.old.jpg", "p.png", "q.png", "s/a.jpg", "s/a.png"}) {
    ws.File(std::string("pics/") + name);
  }
  Outcome run = ws.Run("pics\n", {"FAKE_CWEBP_SLEEP_MS=300"});

  auto records = ws.Records();
  ASSERT_EQ(records.size(), 6u);
  for (size_t i = 0; i < records.size(); ++i) {
    for (size_t j = i + 1; j < records.size(); ++j) {
      if (OutputOf(records[i]) != OutputOf(records[j])) continue;
      EXPECT_FALSE(Overlap(records[i], records[j]))
          << records[i].args.at(3) << " and " << records[j].args.at(3);
    }
  }
  // From when each was made: under an emulator an encoder's own start can
  // come a minute after that, long after the other's short work.
  std::vector<EncoderRecord> lives = records;
  for (EncoderRecord& life : lives) life.start = life.created;
  EXPECT_GE(PeakOverlap(lives), 2) << "an image with an output of its own need not wait";
  // The later image in listing order stays, as in a run one image at a time.
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree["pics_lin/pics/p.webp"], FakeWebp(ws.At("pics/p.png")));
  EXPECT_EQ(tree["pics_lin/pics/s/a.webp"], FakeWebp(ws.At("pics/s/a.png")));
  auto lost = [&](const char* image, const char* later, const char* output) {
    return "webpmirror: '" + ws.At(image) + "' has no copy: '" + ws.At(later) +
           "' has the same output '" + ws.At(output) + "'\n";
  };
  EXPECT_EQ(run.err, lost("pics/p.jpg", "pics/p.old.jpg", "pics_lin/pics/p.webp") +
                         lost("pics/p.old.jpg", "pics/p.png", "pics_lin/pics/p.webp") +
                         lost("pics/s/a.jpg", "pics/s/a.png", "pics_lin/pics/s/a.webp"));
}

TEST_F(RunTest, CountsAnImageThatLostItsOutputToALaterOneAsWithoutACopy) {
  // s/a.jpg's encoder ends (its pause lets it) before s/a.png's starts
  // into the same a.webp: only a.png's copy is left, and only its bytes.
  ws.File("pics/s/a.jpg", "the first image");
  ws.File("pics/s/a.png", "image");
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  size_t copy = FakeWebp(ws.At("pics/s/a.png")).size();
  std::ostringstream share;  // of the image's 5 bytes, to a tenth of a percent
  share << std::fixed << std::setprecision(1) << 100.0 * static_cast<double>(copy) / 5;
  EXPECT_EQ(ResultOf(run.err),
            "webpmirror: 2 images: 1 converted, 0 kept, 1 without a copy; 5 B into " +
                std::to_string(copy) + " B (" + share.str() + "%)");
}

TEST_F(RunTest, TakesOutputsThatDifferInCaseForOneFileWhereTheFileSystemDoes) {
  ws.File("pics/Photo.png");
  ws.File("pics/photo.jpg");  // after Photo.png: upper case sorts first
  Outcome run = ws.Run("pics\n", {"FAKE_CWEBP_SLEEP_MS=300"});
  auto records = ws.Records();
  ASSERT_EQ(records.size(), 2u);
  if (NamesFoldCase(ws.work())) {
    EXPECT_FALSE(Overlap(records[0], records[1]));
    EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/photo.webp")), FakeWebp(ws.At("pics/photo.jpg")));
    EXPECT_EQ(run.err, "webpmirror: '" + ws.At("pics/Photo.png") + "' has no copy: '" +
                           ws.At("pics/photo.jpg") + "' has the same output '" +
                           ws.At("pics_lin/pics/photo.webp") + "'\n");
  } else {
    EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/Photo.webp")), FakeWebp(ws.At("pics/Photo.png")));
    EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/photo.webp")), FakeWebp(ws.At("pics/photo.jpg")));
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
