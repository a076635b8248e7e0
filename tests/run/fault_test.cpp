// Faults of the encoder, the file system and the input.
#include <set>

#include "photo_fixture.h"
#include "run_fixture.h"

namespace {

// How the run names an image whose encoder crashed.
std::string Crashed() {
  return IsWindows() ? "the encoder crashed (0xC0000005, access violation)"
                     : "the encoder was killed by signal 11 (";
}

TEST_F(RunTest, NamesEachImageWhoseEncoderFailedAndKeepsNothingItLeft) {
  // Each way to fail, at the top level and in a subfolder. The run waits,
  // so that it sees every encoder end, however slow the machine.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"crash.png", Crashed()},
      {"empty.png", "the encoder wrote nothing"},
      {"fail.png", "the encoder ended with status 1"},
      {"half.png", "the encoder ended with status 1"},
      {"short.png", "the encoder left its output cut short"},
      // As cwebp.exe ends on any failure, and as Windows' loader ends a
      // program whose DLL is missing; POSIX keeps the low byte of a status.
      {"minus.png",
       IsWindows() ? "the encoder ended with status -1" : "the encoder ended with status 255"},
      {"nodll.png", IsWindows()
                        ? "the encoder could not start: a DLL it needs is missing (0xC0000135)"
                        : "the encoder ended with status 53"},
  };
  std::vector<std::string> images = {"pics/a.png", "pics/z/a.png"};
  for (const auto& failure : failures) {
    for (const char* folder : {"pics/", "pics/z/"}) images.push_back(folder + failure.first);
  }
  for (const std::string& image : images) ws.File(image);
  // An earlier run's copy stays whatever the failure: the encoder writes
  // beside it, and only a finished copy takes its name.
  ws.File("pics_lin/pics/fail.webp", "earlier copy");
  ws.File("pics_lin/pics/z/half.webp", "earlier copy");

  Outcome run = ws.RunWith(
      {"--wait", "pics"}, "",
      {"FAKE_CWEBP_CRASH=crash.png", "FAKE_CWEBP_EMPTY=empty.png", "FAKE_CWEBP_FAIL=fail.png",
       "FAKE_CWEBP_HALF=half.png", "FAKE_CWEBP_SHORT=short.png",
       "FAKE_CWEBP_EXIT=minus.png=4294967295,nodll.png=3221225781"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Started().size(), images.size());
  // The lines as they came, before the problems are said again.
  std::string problems = std::to_string(2 * failures.size()) + " problems in this run:";
  std::string err = BeforeResult(run);
  ASSERT_THAT(err, HasSubstr(problems));
  std::vector<std::string> lines = LinesOf(err.substr(0, err.find("webpmirror: " + problems)));
  for (const auto& failure : failures) {
    for (const char* folder : {"pics/", "pics/z/"}) {
      std::string image = folder + failure.first;
      std::string named = "webpmirror: '" + ws.At(image) + "' has no copy: " + failure.second;
      EXPECT_THAT(lines, Contains(StartsWith(named)).Times(1)) << image;
    }
  }
  // Besides them, only the mirror folder z that the earlier run left.
  EXPECT_THAT(lines,
              Contains("webpmirror: folder '" + ws.At("pics_lin/pics/z") + "' already exists"));
  EXPECT_EQ(lines.size(), 2 * failures.size() + 1) << run.err;
  auto tree = Snapshot(ws.work());
  std::set<std::string> outputs;
  for (const auto& file : tree) {
    if (file.first.compare(0, 9, "pics_lin/") == 0 && file.second != "<folder>") {
      outputs.insert(file.first);
    }
  }
  EXPECT_EQ(outputs, (std::set<std::string>{"pics_lin/pics/a.webp", "pics_lin/pics/z/a.webp",
                                            "pics_lin/pics/fail.webp", "pics_lin/pics/z/half.webp",
                                            "pics_lin/pics.webpmirror"}))
      << "nothing but the copies and the earlier ones, no part file";
  EXPECT_EQ(tree["pics_lin/pics/fail.webp"], "earlier copy");
  EXPECT_EQ(tree["pics_lin/pics/z/half.webp"], "earlier copy");
}

TEST_F(RunTest, KeepsNoCopyWhoseEncoderDidNotReadAllOfItsPicture) {
  // An encoder that ends, and says it made a copy, before it has read its
  // picture made it of part of it, or of none. The picture, 256 x 256 as
  // raw YUV (96 kB), is more than a pipe holds unread.
  ws.File("pics/turned.jpg", WithExif(MakeJpeg(256, 256,
                                               [](int x, int) {
                                                 return Rgb{x, x, x};
                                               }),
                                      OrientationTiff(6)));
  ws.File("pics/plain.png");
  Outcome run = ws.RunWith({"--wait", "pics"}, "", {"FAKE_CWEBP_UNFED=1"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("webpmirror: '" + ws.At("pics/turned.jpg") +
                                 "' has no copy: its picture did not all reach the encoder: "));
  std::vector<std::string> names;
  for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) names.push_back(entry.name);
  EXPECT_THAT(names, ::testing::ElementsAre("plain.webp")) << "the copy, or a part file, left";
}

TEST_F(RunTest, AnUnwaitedRunNamesAnImageWhoseEncoderFailedAfterItsLastStart) {
  // Its one image, the last start: its encoder fails at once, while the run
  // pauses after that start and then lists and mirrors hundreds of folders
  // with nothing to convert. Only the run's last look at the encoders that
  // ended, before it exits without waiting, can see it.
  ws.File("pics/a/fail.png");
  for (int i = 0; i < 300; ++i) ws.Folder("pics/f" + std::to_string(1000 + i));
  Outcome run = ws.RunWith({"pics"}, "", {"FAKE_CWEBP_FAIL=fail.png"});
  EXPECT_EQ(run.exit_code, 0) << "it does not wait";
  EXPECT_THAT(run.err, HasSubstr("webpmirror: '" + ws.At("pics/a/fail.png") +
                                 "' has no copy: the encoder ended with status 1"));
}

TEST_F(RunTest, ConvertsNothingWhenTheScratchFileCannotBeWritten) {
  ws.File("pics/a.png");
  ws.Folder("dirlist.txt");  // where the listing must go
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
  for (int i = 0; i <= bound; ++i) ws.File("pics/" + std::to_string(i) + ".png");
  ws.File("pics/z.png");
  Outcome run = ws.Run(
      "pics\n", {"FAKE_CWEBP_SLEEP_MS=3000", "FAKE_CWEBP_REMOVE=0.png=" + ws.At("pics/z.png")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Started().size(), static_cast<size_t>(bound + 1));
  EXPECT_THAT(run.err, HasSubstr("cannot list folder '" + ws.At("pics/z.png") + "'"));
  EXPECT_EQ(Snapshot(ws.work())["pics_lin/pics/z.png"], "<folder>");
}

TEST_F(RunTest, ReportsMirrorFoldersThatCannotBeMadeAndGoesOn) {
  ws.File("pics/a.png");
  ws.File("pics/s/b.png");
  ws.File("pics_lin", "a file where the mirror tree goes");
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("cannot make folder '" + ws.At("pics_lin/pics") + "': "));
  EXPECT_THAT(run.err, HasSubstr("cannot make folder '" + ws.At("pics_lin/pics/s") + "': "));
  // Nothing can be written beside their copies' names: no encoder starts.
  for (const char* image : {"pics/a.png", "pics/s/b.png"}) {
    EXPECT_THAT(run.err,
                HasSubstr("'" + ws.At(image) + "' has no copy: cannot make a file beside"));
  }
  EXPECT_THAT(run.err, Not(HasSubstr("problems in this run"))) << "no encoder's lines to bury them";
  EXPECT_EQ(Started().size(), 0u);
  EXPECT_EQ(ReadBytes(ws.At("pics_lin")), "a file where the mirror tree goes");
}

TEST_F(RunTest, ReplacesAnOutputFromAnEarlierRun) {
  ws.File("pics/a.png");
  ws.File("pics_lin/pics/a.webp", "old");
  ws.Run("pics\n");
  EXPECT_EQ(Snapshot(ws.work())["pics_lin/pics/a.webp"], FakeWebp(ws.At("pics/a.png")));
}

TEST_F(RunTest, TwoRunsInOneWorkingDirectoryEachConvertTheirWholeFolder) {
  // Each run lists a thousand subfolders one after another, rewriting
  // filelist.txt back to back with the other run, so that a list the other
  // run wrote in between would be read back. One subfolder in a hundred
  // holds an image: a wrong list shows as that image missed, or as a start
  // of the other run's. The long names make each top-level list several
  // times larger than one read.
  std::set<std::string> images, mirrors;
  for (const char* folder : {"one", "two"}) {
    for (int i = 0; i < 1000; ++i) {
      std::string sub =
          std::string(folder) + "/" + std::string(120, 's') + std::to_string(1000 + i);
      mirrors.insert(std::string(folder) + "_lin/" + sub);
      if (i % 100 == 50) {
        images.insert(sub + "/" + folder + std::to_string(i) + ".png");
      } else {
        ws.File(sub + "/notes.txt");
      }
    }
    for (int i = 0; i < 20; ++i)
      images.insert(std::string(folder) + "/" + std::to_string(i) + ".jpg");
  }
  for (const std::string& image : images) ws.File(image);
  size_t earlier_starts = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Outcome> runs = ws.RunTogether({"one\n", "two\n"});
    for (const Outcome& run : runs) EXPECT_EQ(run.err, "");
    std::vector<EncoderRecord> records = ws.Records();  // in the order of their starts
    std::multiset<std::string> inputs;
    for (size_t i = earlier_starts; i < records.size(); ++i) inputs.insert(records[i].args.at(3));
    earlier_starts = records.size();
    std::vector<std::string> missing, repeated;
    for (const std::string& image : images) {
      size_t starts = inputs.count(ws.At(image));
      if (starts == 0) missing.push_back(image);
      if (starts > 1) repeated.push_back(image);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(repeated, std::vector<std::string>{});
    EXPECT_EQ(inputs.size(), images.size()) << "starts of files that are no image of either run";
    auto tree = Snapshot(ws.work());
    EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
    std::vector<std::string> unmirrored;
    for (const std::string& mirror : mirrors) {
      if (tree.count(mirror) == 0) unmirrored.push_back(mirror);
    }
    EXPECT_EQ(unmirrored.size(), 0u) << "a top-level list not read to its end";
    RemoveTree(ws.At("one_lin"));
    RemoveTree(ws.At("two_lin"));
  }
}

TEST_F(RunTest, FourRunsAtOnceInOneWorkingDirectoryReportNothing) {
  // Each run rewrites the two scratch files once a subfolder, and deletes
  // them at its end, while the others still write theirs: one may meet a
  // file another is deleting, at either end. The runs are of different
  // lengths, so that their ends fall among the others' writes.
  const std::vector<std::string> folders = {"one", "two", "three", "four"};
  std::vector<std::string> inputs;
  for (size_t k = 0; k < folders.size(); ++k) {
    for (size_t i = 0; i < (size_t{10} << k); ++i) {
      ws.File(folders[k] + "/s" + std::to_string(i) + "/notes.txt");
    }
    inputs.push_back(folders[k] + "\n");
  }
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const Outcome& run : ws.RunTogether(inputs)) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.exit_code, 0);
    }
    for (const std::string& folder : folders) RemoveTree(ws.At(folder + "_lin"));
    auto tree = Snapshot(ws.work());
    EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
    if (HasFailure()) return;
  }
}

}  // namespace
