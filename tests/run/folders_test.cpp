// Folders given as paths, several at once, and a tree walked to every level.
#include "run_fixture.h"

namespace {

using Args = std::vector<std::string>;

// Relative paths with the system's separator.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', platform::kSeparator);
  return path;
}

// The encoder's command line with paths as given, the encoder's included.
std::vector<std::string> CallOf(const std::string& encoder, const std::string& input,
                                const std::string& output) {
  return {encoder, "-q", "10", input, "-o", output};
}

TEST_F(RunTest, TakesAPathAndConvertsBesideTheFolderNotInTheWorkingDirectory) {
  ws.InstallEncoder("", "here/libwebp");
  ws.File("photos/trip/a.png");
  ws.File("photos/trip/s/b.jpg");
  const std::string encoder = ws.At(std::string("here/libwebp/cwebp") + platform::kProgramSuffix);
  const std::string sep(1, platform::kSeparator);
  // The run of a path is the run of its last part, trip, in the folder
  // above it: the mirror trip_lin/trip goes beside trip, whatever the
  // working directory.
  struct Case {
    std::string word;
    std::string parent;  // as the run writes it
  } cases[] = {
      {Native("../photos/trip"), ws.At("here") + sep + ".." + sep + "photos"},
      {Native("../photos/trip/"), ws.At("here") + sep + ".." + sep + "photos"},
      {ws.At("photos/trip"), ws.At("photos")},
  };
  auto here = Snapshot(ws.At("here"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    RemoveTree(ws.At("photos/trip_lin"));
    size_t earlier = ws.Records().size();
    auto before = Snapshot(ws.At("photos"));
    Outcome run = ws.RunIn("here", {"--wait", c.word});
    EXPECT_EQ(BeforeResult(run), "");
    EXPECT_EQ(run.exit_code, 0);
    Calls started = Started();
    started.erase(started.begin(), started.begin() + static_cast<long>(earlier));
    const std::string source = c.parent + sep + "trip",
                      mirror = c.parent + sep + "trip_lin" + sep + "trip";
    EXPECT_EQ(Sorted(started),
              Sorted({CallOf(encoder, source + sep + "a.png", mirror + sep + "a.webp"),
                      CallOf(encoder, source + sep + Native("s/b.jpg"),
                             mirror + sep + Native("s/b.webp"))}));
    auto after = Snapshot(ws.At("photos"));
    EXPECT_EQ(after.count("trip_lin/trip/a.webp") + after.count("trip_lin/trip/s/b.webp"), 2u);
    ExpectOnlyMirrorChanged(before, after, "trip");
    EXPECT_EQ(Snapshot(ws.At("here")), here) << "wrote in the working directory";
  }
}

TEST_F(RunTest, RefusesAPathThatNamesNoFolderWithAParent) {
  ws.File("photos/trip/a.png");
  // The root of the working directory's own path: "/", or its drive.
  const std::string root = IsWindows() ? ws.work().substr(0, 3) : "/";
  struct Case {
    std::string word;
    std::string line;
  } cases[] = {
      {Native("photos/trip/."),
       "'" + Native("photos/trip/.") + "' ends in '.': name the folder itself"},
      {Native("photos/trip/.."),
       "'" + Native("photos/trip/..") + "' ends in '..': name the folder itself"},
      {root, "'" + root + "' is a root folder: its mirror needs a folder above it to go in"},
      {Native("photos/trip/a.png"), "'" + Native("photos/trip/a.png") + "' is not a folder"},
      {Native("photos/nope"), "no folder '" + Native("photos/nope") + "'"},
  };
  auto before = Snapshot(ws.work());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Outcome run = ws.RunWith({"--wait", c.word}, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "webpmirror: " + c.line + "\n");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(Snapshot(ws.work()), before) << "made or changed something";
  }
  EXPECT_EQ(Started(), Calls{});
}

TEST_F(RunTest, ConvertsSeveralFoldersInTurnWithinOneBoundAndRefusesABadOneByName) {
  // More images than run at once in each folder, each encode a while.
  const int images = EncoderBound() + 1;
  std::vector<std::pair<std::string, std::string>> copies;  // image and copy, relative
  for (const std::string folder : {"a", "b"}) {
    for (int i = 0; i < images; ++i) {
      std::string name = std::to_string(i);
      copies.push_back(
          {folder + "/" + name + ".png", folder + "_lin/" + folder + "/" + name + ".webp"});
    }
  }
  copies.push_back({"b/s/x.jpg", "b_lin/b/s/x.webp"});
  Calls expected;
  for (const auto& copy : copies) {
    ws.File(copy.first);
    expected.push_back(Call(copy.first, copy.second));
  }
  ws.File("c.png");
  // a file refused by name; a named again by another spelling
  Outcome run = ws.RunWith({"--wait", "a", ws.At("c.png"), "b", Native("b/../a")}, "",
                           {"FAKE_CWEBP_SLEEP_MS=300"});
  const std::string refusal = "webpmirror: '" + ws.At("c.png") + "' is not a folder\n";
  EXPECT_EQ(BeforeResult(run), refusal + "webpmirror: '" + ws.At(Native("b/../a")) +
                                   "' is the folder '" + ws.At("a") + "' again: converted once\n" +
                                   "webpmirror: 1 problem in this run:\n" + refusal);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Sorted(Started()), Sorted(expected));
  EXPECT_LE(PeakOverlap(ws.Records()), EncoderBound());
  auto tree = Snapshot(ws.work());
  for (const auto& copy : copies) EXPECT_EQ(tree.count(copy.second), 1u) << copy.second;
}

// A tree three levels deep: a near-miss name and a hidden folder below the
// first level.
void MakeDeepTree(const Workspace& ws) {
  ws.File("photos/top.png");
  ws.File("photos/2023/e.png");
  ws.File("photos/2024/a.jpg");
  ws.File("photos/2024/05/b.png");
  ws.File("photos/2024/05/IMG.JPG");
  ws.File("photos/2024/05/01/c.jpg");
  ws.File("photos/2024/.hidden/h.png");
}

class TreeTest : public RunTest {
 protected:
  // With -r each folder below the top is converted by the subfolder rule
  // into the same place in the mirror, its own files first, then its
  // folders in turn; without it, as ever, only one level down.
  Calls DeepCalls(bool recursive) const {
    Calls calls = {Call("photos/2023/e.png", "photos_lin/photos/2023/e.webp"),
                   Call("photos/2024/a.jpg", "photos_lin/photos/2024/a.webp")};
    if (recursive) {
      calls.push_back(Call("photos/2024/05/b.png", "photos_lin/photos/2024/05/b.webp"));
      calls.push_back(Call("photos/2024/05/01/c.jpg", "photos_lin/photos/2024/05/01/c.webp"));
    }
    calls.push_back(Call("photos/top.png", "photos_lin/photos/top.webp"));
    return calls;
  }
  std::string NearMiss() const {
    return "webpmirror: leaving out 1 image in '" + ws.At("photos/2024/05") +
           "', such as 'IMG.JPG': in a subfolder only names that end exactly in .png or .jpg "
           "are converted, and --all-photos converts every photo's\n";
  }
  // For the next run: no mirror, no records.
  void StartAgain() const {
    RemoveTree(ws.At("photos_lin"));
    ws.ForgetRecords();
  }
};

TEST_F(TreeTest, RecursiveConvertsEveryLevelAndWithoutItOnlyOneAsEver) {
  MakeDeepTree(ws);
  Outcome flat = ws.RunWith({"--wait", "photos"}, "");
  EXPECT_EQ(BeforeResult(flat), "");
  EXPECT_EQ(Started(), DeepCalls(false));
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree.count("photos_lin/photos/2024/05"), 0u) << "a second level without -r";

  StartAgain();
  for (const char* option : {"-r", "--recursive"}) {
    SCOPED_TRACE(option);
    Outcome run = ws.RunWith({"--wait", option, "photos"}, "");
    EXPECT_EQ(BeforeResult(run), NearMiss());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(Started(), DeepCalls(true));
    tree = Snapshot(ws.work());
    for (const char* folder : {"2023", "2024", "2024/05", "2024/05/01"}) {
      EXPECT_EQ(tree.at(std::string("photos_lin/photos/") + folder), "<folder>") << folder;
    }
    EXPECT_EQ(tree.count("photos_lin/photos/2024/.hidden"), 0u);
    // Every copy up to date: a rerun with --update starts nothing.
    Outcome rerun = ws.RunWith({"--wait", "--update", option, "photos"}, "");
    EXPECT_EQ(BeforeResult(rerun), NearMiss());
    EXPECT_EQ(Started(), DeepCalls(true)) << "--update started encoders";
    EXPECT_EQ(Snapshot(ws.work()), tree);
    StartAgain();
  }
}

TEST_F(TreeTest, RecursiveGoesIntoEachFolderOnceAndNeverIntoItsOwnMirror) {
  MakeDeepTree(ws);
  if (!MakeFolderLink("../..", ws.At("photos/2024/05/01/up")) ||
      !MakeFolderLink("../2023", ws.At("photos/2024/sib")) ||
      !MakeFolderLink(ws.At("photos_lin/photos"), ws.At("photos/2024/05/01/m"))) {
    GTEST_SKIP() << "no folder links here";
  }
  // Without -r, as ever: neither link is a name that is converted.
  Outcome flat = ws.RunWith({"--wait", "photos"}, "");
  EXPECT_EQ(BeforeResult(flat), "");
  EXPECT_EQ(Started(), DeepCalls(false));

  StartAgain();
  // A link back up ends the walk there with one notice; a link to a folder
  // converted already is left out, and so is one into the mirror, whose
  // copies would go into folders the walk makes.
  Outcome run = ws.RunWith({"--wait", "-r", "photos"}, "");
  EXPECT_EQ(BeforeResult(run),
            NearMiss() + "webpmirror: leaving out '" + ws.At("photos/2024/05/01/m") +
                "': it is the mirror folder '" + ws.At("photos_lin/photos") + "' or inside it\n" +
                "webpmirror: leaving out '" + ws.At("photos/2024/05/01/up") +
                "': it leads back to '" + ws.At("photos/2024") + "', which holds it\n" +
                "webpmirror: leaving out '" + ws.At("photos/2024/sib") + "': it is the folder '" +
                ws.At("photos/2023") + "', converted already\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Started(), DeepCalls(true));
  auto tree = Snapshot(ws.work());
  for (const char* link : {"2024/sib", "2024/05/01/up", "2024/05/01/m"}) {
    EXPECT_EQ(tree.count(std::string("photos_lin/photos/") + link), 0u) << link;
  }

  // A mirror folder two levels down that a link puts into the source gets
  // nothing, nor do the folders below it.
  RemoveTree(ws.At("photos_lin"));
  ws.Folder("photos_lin/photos/2024");
  ASSERT_TRUE(MakeFolderLink(ws.At("photos/2024/05"), ws.At("photos_lin/photos/2024/05")));
  auto before = Snapshot(ws.At("photos"));
  size_t earlier = ws.Records().size();
  run = ws.RunWith({"--wait", "-r", "photos"}, "");
  EXPECT_THAT(run.err, HasSubstr("webpmirror: folder '" + ws.At("photos_lin/photos/2024/05") +
                                 "' is the source folder '" + ws.At("photos") +
                                 "' or inside it: nothing is converted into it\n"));
  EXPECT_EQ(run.exit_code, 1);
  Calls started = Started();
  started.erase(started.begin(), started.begin() + static_cast<long>(earlier));
  Calls expected = DeepCalls(false);
  EXPECT_EQ(started, expected);
  EXPECT_EQ(Snapshot(ws.At("photos")), before) << "wrote into the source";
}

}  // namespace
