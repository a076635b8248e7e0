// Faults of the encoder, the file system and the input.
#include <set>

#include "run_fixture.h"

namespace {

TEST_F(RunTest, GoesOnWhenAnEncoderFailsOrCrashes) {
  for (const char* name : {"a.png", "b.png", "c.png", "s/d.png", "s/e.png"}) {
    ws.File(std::string("pics/") + name);
  }
  // The fake encoder reads both settings from its environment. They give the bare file name, so
  // d.png stands for the image in pics/s.
  Outcome run = ws.Run("pics\n", {"FAKE_CWEBP_FAIL=b.png", "FAKE_CWEBP_CRASH=d.png"});
  EXPECT_EQ(run.exit_code, 0);
  // Five starts show that neither the failure nor the crash kept another image from its turn. What
  // b.png and d.png leave behind is not checked.
  EXPECT_EQ(Started().size(), 5u);
  auto tree = Snapshot(ws.work());
  for (const char* out : {"a", "c", "s/e"}) {
    EXPECT_EQ(tree.count(std::string("pics_lin/pics/") + out + ".webp"), 1u) << out;
  }
}

TEST_F(RunTest, ConvertsNothingWhenTheScratchFileCannotBeWritten) {
  ws.File("pics/a.png");
  ws.Folder("dirlist.txt");  // where the listing must go
  // Taken once the blocking folder is in place, so the comparison at the end also proves that no
  // mirror folder was made.
  auto before = Snapshot(ws.work());
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr("cannot write 'dirlist.txt'"));
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()), before);
}

TEST_F(RunTest, HandlesAnEntryThatVanishedAfterTheListingAsAFolder) {
  // Every slot but the first is held long, so the start after them waits
  // until the first encoder has removed z.png.
  int bound = EncoderBound();
  // With a bound of 4 this makes 0.png to 4.png, five images for four slots, so the last must
  // wait. z.png sorts after the digits and comes up only after that wait.
  for (int i = 0; i <= bound; ++i) ws.File("pics/" + std::to_string(i) + ".png");
  ws.File("pics/z.png");
  Outcome run = ws.Run(
      "pics\n", {"FAKE_CWEBP_SLEEP_MS=3000", "FAKE_CWEBP_REMOVE=0.png=" + ws.At("pics/z.png")});
  EXPECT_EQ(run.exit_code, 0);
  // z.png is not in the count: it is handled as a folder, and its mirror folder keeps the whole
  // name, suffix included.
  EXPECT_EQ(Started().size(), static_cast<size_t>(bound + 1));
  EXPECT_THAT(run.err, HasSubstr("cannot list folder '" + ws.At("pics/z.png") + "'"));
  EXPECT_EQ(Snapshot(ws.work())["pics_lin/pics/z.png"], "<folder>");
}

TEST_F(RunTest, ReportsMirrorFoldersThatCannotBeMadeAndGoesOn) {
  ws.File("pics/a.png");
  ws.File("pics/s/b.png");
  ws.File("pics_lin", "a file where the mirror tree goes");
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr("cannot make folder '" + ws.At("pics_lin/pics") + "': "));
  EXPECT_THAT(run.err, HasSubstr("cannot make folder '" + ws.At("pics_lin/pics/s") + "': "));
  // One line for each folder and nothing else. Both encoders are still started, though their
  // output folders do not exist.
  EXPECT_EQ(Lines(run.err), 2) << run.err;
  EXPECT_EQ(Started().size(), 2u);
  EXPECT_EQ(ReadBytes(ws.At("pics_lin")), "a file where the mirror tree goes");
}

TEST_F(RunTest, ReplacesAnOutputFromAnEarlierRun) {
  ws.File("pics/a.png");
  ws.File("pics_lin/pics/a.webp", "old");
  ws.Run("pics\n");
  // The expected bytes name the input, so the old content cannot pass for a new copy.
  EXPECT_EQ(Snapshot(ws.work())["pics_lin/pics/a.webp"], "webp of " + ws.At("pics/a.png"));
}

TEST_F(RunTest, TwoRunsInOneWorkingDirectoryEachConvertTheirWholeFolder) {
  // Long names make each list far larger than one read of a file.
  std::set<std::string> images;
  for (const char* folder : {"one", "two"}) {
    // A name takes at least 126 bytes with its newline, so 500 of them make a list of over 63,000
    // bytes.
    for (int i = 0; i < 500; ++i) {
      images.insert(std::string(folder) + "/" + std::string(120, 'n') + std::to_string(i) + ".png");
    }
    for (const char* sub : {"s1", "s2"}) {
      for (int i = 0; i < 50; ++i) {
        images.insert(std::string(folder) + "/" + sub + "/" + std::string(120, 'm') +
                      std::to_string(i) + ".jpg");
      }
    }
  }
  for (const std::string& image : images) ws.File(image);
  std::vector<Outcome> runs = ws.RunTogether({"one\n", "two\n"});
  for (const Outcome& run : runs) EXPECT_EQ(run.err, "");
  // A multiset keeps repeated inputs, so an image converted twice is counted as two starts.
  std::multiset<std::string> inputs;
  for (const EncoderRecord& record : ws.Records()) inputs.insert(record.args.at(3));
  std::vector<std::string> missing, repeated;
  for (const std::string& image : images) {
    size_t starts = inputs.count(ws.At(image));
    if (starts == 0) missing.push_back(image);
    if (starts > 1) repeated.push_back(image);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(repeated, std::vector<std::string>{});
  // With no image missing or repeated, equal sizes rule out starts on other paths, such as a name
  // cut short in a mixed list.
  EXPECT_EQ(inputs.size(), images.size()) << "starts of files that are no image of either run";
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
}

}  // namespace
