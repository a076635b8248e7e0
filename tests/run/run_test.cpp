// Runs the built program with the test encoder and checks what it started.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "files.h"
#include "photo_names.h"
#include "processes.h"
#include "raw_fixture.h"
#include "run_fixture.h"

namespace {

TEST_F(RunTest, TypicalRun) {
  ws.File("pics/s/b.jpg");
  ws.File("pics/s/c.txt");
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "input dirName:");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Started(), (Calls{Call("pics/s/b.jpg", "pics_lin/pics/s/b.webp")}));
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree["pics_lin/pics/s/b.webp"], FakeWebp(ws.At("pics/s/b.jpg")));
  EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
}

TEST_F(RunTest, DecidesEveryEntryByTheNameRules) {
  for (const char* name : {"a.b.png", "notes.txt", "noext"}) ws.File(std::string("pics/") + name);
  for (const char* name : {"a.png", "a.jpg", "A.PNG", "a.jpeg", "a.gif", "a.b.png", "noext"}) {
    ws.File(std::string("pics/sub/") + name);
  }
  ws.Folder("pics/sub/x.png");
  ws.Folder("pics/sub/x");
  ws.File("pics/sub/x/deep.png");
  HideFile(ws.At("pics/sub"), "hidden.png");
  ws.File("pics/sub2/y.jpg");

  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Sorted(Started()), Sorted({
                                   Call("pics/a.b.png", "pics_lin/pics/a.webp"),
                                   Call("pics/notes.txt", "pics_lin/pics/notes.webp"),
                                   Call("pics/noext", "pics_lin/pics/noext.webp"),
                                   Call("pics/sub/a.jpg", "pics_lin/pics/sub/a.webp"),
                                   Call("pics/sub/a.png", "pics_lin/pics/sub/a.webp"),
                                   Call("pics/sub/x.png", "pics_lin/pics/sub/x.webp"),
                                   Call("pics/sub2/y.jpg", "pics_lin/pics/sub2/y.webp"),
                               }));
  // The top-level outputs need the mirror root, which no folder entry made first.
  auto tree = Snapshot(ws.work());
  for (const char* out : {"a", "notes", "noext"}) {
    EXPECT_EQ(tree.count(std::string("pics_lin/pics/") + out + ".webp"), 1u) << out;
  }
  EXPECT_EQ(tree.count("pics_lin/pics/sub/x"), 0u) << "only top-level folders are mirrored";
}

TEST_F(RunTest, FinishesEachEntryBeforeTheNext) {
  ws.File("pics/a/1.png");
  ws.File("pics/a/2.png");
  ws.File("pics/b/3.jpg");
  ws.File("pics/c.png");
  ws.Run("pics\n");
  EXPECT_EQ(Started(), (Calls{
                           Call("pics/a/1.png", "pics_lin/pics/a/1.webp"),
                           Call("pics/a/2.png", "pics_lin/pics/a/2.webp"),
                           Call("pics/b/3.jpg", "pics_lin/pics/b/3.webp"),
                           Call("pics/c.png", "pics_lin/pics/c.webp"),
                       }));
}

TEST_F(RunTest, ReadsOnlyTheFirstWord) {
  ws.File("pics/a.png");
  ws.File("other/b.png");
  Outcome run = ws.Run("  pics other\nmore\n");
  EXPECT_EQ(run.out, "input dirName:");
  EXPECT_EQ(Started(), (Calls{Call("pics/a.png", "pics_lin/pics/a.webp")}));
}

TEST_F(RunTest, TakesAWordWithATrailingSeparatorForTheFolder) {
  ws.File("pics/a.png");
  for (const char* slashes : {"/", "//"}) {
    std::string word = std::string("pics") + slashes;
    std::replace(word.begin(), word.end(), '/', platform::kSeparator);
    Outcome run = ws.Run(word + "\n");
    EXPECT_EQ(run.err, "") << word;
  }
  EXPECT_EQ(Started(), (Calls{Call("pics/a.png", "pics_lin/pics/a.webp"),
                              Call("pics/a.png", "pics_lin/pics/a.webp")}));
}

TEST_F(RunTest, RefusesAWordThatNamesNoFolderInside) {
  ws.File("pics/s/a.png");
  ws.File("dirlist.txt", "stale\n");
  auto before = Snapshot(ws.work());
  for (std::string word : {"", "   \n", ".", "..", "/", "pics/s", "/tmp", "../work"}) {
    std::replace(word.begin(), word.end(), '/', platform::kSeparator);
    Outcome run = ws.Run(word);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "input dirName:");
    EXPECT_EQ(Lines(run.err), 1) << word << ": " << run.err;
    EXPECT_EQ(Snapshot(ws.work()), before) << word;
  }
  EXPECT_EQ(Started(), Calls{});
}

TEST_F(RunTest, ReplacesAndDeletesScratchFilesFromBefore) {
  ws.File("pics/a.png");
  ws.File("pics/ghost.png.txt");
  ws.File("dirlist.txt", "ghost.png\n");
  ws.File("filelist.txt", "ghost.png\n");
  ws.Run("pics\n");
  EXPECT_EQ(Sorted(Started()), Sorted({Call("pics/a.png", "pics_lin/pics/a.webp"),
                                       Call("pics/ghost.png.txt", "pics_lin/pics/ghost.webp")}));
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
}

TEST_F(RunTest, ReportsAMissingFolderAndCleansUp) {
  auto before = Snapshot(ws.work());
  Outcome run = ws.Run("nothere\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err, StartsWith("webpmirror: cannot list folder '" + ws.At("nothere") + "': "));
  EXPECT_EQ(Lines(run.err), 1) << "a scratch file that is not there needs no deleting";
  EXPECT_EQ(Snapshot(ws.work()), before);
}

TEST_F(RunTest, ReturnsOnceItsLastEncoderHasEndedWithItsCopyFinished) {
  ws.File("pics/a.png");
  ws.File("pics/s/b.jpg");
  Outcome run = ws.Run("pics\n", {"FAKE_CWEBP_SLEEP_MS=2000", "FAKE_CWEBP_FAIL=b.jpg"});
  EXPECT_EQ(run.exit_code, 0) << "without --wait, as ever, whatever became of the images";
  // Each encoder works 2 s: it ended before the run did, and its copy is at its name.
  for (const EncoderRecord& record : ws.Records()) EXPECT_GE(record.end - record.start, 2.0);
  EXPECT_GE(run.seconds, 2.0);
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/a.webp")), FakeWebp(ws.At("pics/a.png")));
  EXPECT_EQ(run.err, "webpmirror: '" + ws.At("pics/s/b.jpg") +
                         "' has no copy: the encoder ended with status 1\n");
}

TEST_F(RunTest, SaysNothingWhenNothingWentWrong) {
  ws.File("pics/a.png");
  ws.File("pics/b.jpg");
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Started().size(), 2u);
}

// The rows of the README's table of messages, as text: each line as the
// table gives it, the system's reason after ": " where there is one. The
// rows on encoders that failed, interrupts, a mirror that is its source and
// a deleted working directory are checked where those are set up; the code
// page row needs a Windows that ignores the manifest.
TEST(Messages, SaysEachProblemInTheWordsOfTheReadme) {
  using Lines = std::vector<std::string>;
  const std::string cwebp = std::string("libwebp/cwebp") + platform::kProgramSuffix;
  struct Case {
    const char* row;
    std::function<bool(const Workspace&)> set_up;  // false: not possible here
    std::string word;
    std::function<Lines(const Workspace&)> lines;
  };
  auto none = [](const Workspace&) { return true; };
  const Case cases[] = {
      {"no folder name given", none, "",
       [](const Workspace&) { return Lines{"no folder name given"}; }},
      {"does not name a folder", none, "..\n",
       [](const Workspace&) {
         return Lines{"'..' does not name a folder in the working directory"};
       }},
      {"no encoder found",
       [](const Workspace& ws) {
         RemoveTree(ws.At("libwebp"));
         ws.File("pics/s/a.png");
         return true;
       },
       "pics\n",
       [&cwebp](const Workspace& ws) {
         return Lines{"no encoder found: '" + ws.At(cwebp) + "': "};
       }},
      {"cannot list folder", none, "nothere\n",
       [](const Workspace& ws) {
         return Lines{"cannot list folder '" + ws.At("nothere") + "': "};
       }},
      {"cannot write 'dirlist.txt'",
       [](const Workspace& ws) {
         ws.File("pics/a.png");
         ws.Folder("dirlist.txt");
         return true;
       },
       "pics\n",
       [](const Workspace&) {
         return Lines{"cannot write 'dirlist.txt': ", "cannot delete 'dirlist.txt': "};
       }},
      {"cannot write 'filelist.txt'",
       [](const Workspace& ws) {
         ws.File("pics/s/a.png");
         ws.File("pics/t/b.png");
         ws.Folder("filelist.txt");
         return true;
       },
       "pics\n",
       [](const Workspace&) {
         return Lines{"cannot write 'filelist.txt': ", "cannot write 'filelist.txt': ",
                      "cannot delete 'filelist.txt': "};
       }},
      {"leaving out a name with a line break",
       [](const Workspace& ws) {
         if (!NameAllowed("two\nlines.png")) return false;
         ws.File("pics/two\nlines.png");
         return true;
       },
       "pics\n",
       [](const Workspace& ws) {
         return Lines{"leaving out 'two?lines.png' in '" + ws.At("pics") +
                      "': its name holds a line break"};
       }},
      {"folder already exists",
       [](const Workspace& ws) {
         ws.File("pics/s/a.png");
         ws.Folder("pics_lin/pics/s");
         return true;
       },
       "pics\n",
       [](const Workspace& ws) {
         return Lines{"folder '" + ws.At("pics_lin/pics/s") + "' already exists"};
       }},
      {"cannot make folder",
       [](const Workspace& ws) {
         ws.File("pics/s/notes.txt");
         ws.File("pics_lin", "a file where the mirror tree goes");
         return true;
       },
       "pics\n",
       [](const Workspace& ws) {
         return Lines{"cannot make folder '" + ws.At("pics_lin/pics/s") + "': "};
       }},
      {"skipping what is not a regular file",
       [](const Workspace& ws) {
         ws.Folder("pics");
         return MakeFifo(ws.At("pics/pipe.png"));
       },
       "pics\n",
       [](const Workspace& ws) {
         return Lines{"skipping '" + ws.At("pics/pipe.png") + "': not a regular file"};
       }},
      {"cannot start",
       [&cwebp](const Workspace& ws) {
         ws.File(cwebp, "no program at all");
         MakeRunnable(ws.At(cwebp));
         ws.File("pics/a.png");
         return true;
       },
       "pics\n",
       [&cwebp](const Workspace& ws) {
         return Lines{"cannot start '" + ws.At(cwebp) + "' for '" + ws.At("pics/a.png") + "': "};
       }},
      {"has the same output",
       [](const Workspace& ws) {
         ws.File("pics/p.jpg");
         ws.File("pics/p.png");
         return true;
       },
       "pics\n",
       [](const Workspace& ws) {
         return Lines{"'" + ws.At("pics/p.jpg") + "' has no copy: '" + ws.At("pics/p.png") +
                      "' has the same output '" + ws.At("pics_lin/pics/p.webp") + "'"};
       }},
  };
  std::string not_set_up;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Workspace ws;
    ws.InstallEncoder();
    if (!c.set_up(ws)) {
      not_set_up += not_set_up.empty() ? c.row : std::string("; ") + c.row;
      continue;
    }
    Outcome run = ws.RunWithNoEncoderBesideOrOnPath(c.word);
    std::vector<Matcher<const std::string&>> expected;
    for (const std::string& line : c.lines(ws)) {
      // With the system's reason after it, or the whole line.
      std::string text = "webpmirror: " + line;
      if (line.size() > 2 && line.compare(line.size() - 2, 2, ": ") == 0) {
        expected.push_back(StartsWith(text));
      } else {
        expected.push_back(Eq(text));
      }
    }
    EXPECT_THAT(LinesOf(run.err), ElementsAreArray(expected)) << run.err;
    EXPECT_EQ(run.exit_code, 0);
  }
  if (!not_set_up.empty()) RecordProperty("not_set_up_here", not_set_up);
}

TEST_F(RunTest, NamesTheImagesASubfolderLeavesOutForTheCaseOfTheirSuffix) {
  for (const char* name :
       {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.HEIC", "b.Jpg", "c.jpeg", "d.PNG", "e.png"}) {
    ws.File(std::string("pics/trip/") + name);
  }
  for (const char* name : {"a.png", "b.jpg", "notes.txt", "f.gif"}) {
    ws.File(std::string("pics/exact/") + name);
  }
  ws.File("pics/TOP.JPG");  // the top level converts every file
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  // The first in listing order, upper case first.
  EXPECT_EQ(BeforeResult(run), "webpmirror: leaving out 6 images in '" + ws.At("pics/trip") +
                                   "', such as 'IMG_0001.JPG': in a subfolder only names that end "
                                   "exactly in .png or .jpg are converted, and --all-photos "
                                   "converts every photo's\n");
  // Said again at the end, where it has not scrolled away.
  EXPECT_THAT(ResultOf(run.err),
              StartsWith("webpmirror: 4 images: 4 converted, 0 kept, 0 without a copy, 6 left out "
                         "by name; "));
  EXPECT_EQ(run.exit_code, 0) << "a notice, not a problem";
  EXPECT_EQ(Started().size(), 4u) << "trip/e.png, exact/a.png, exact/b.jpg, TOP.JPG";
}

TEST_F(RunTest, NamesTheRawsASubfolderLeavesOutApartFromItsOtherImages) {
  for (const char* name : {"IMG_0001.CR3", "IMG_0002.nef", "IMG_0003.JPG", "IMG_0003.dng"}) {
    ws.File(std::string("pics/trip/") + name);
  }
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  const std::string why =
      "': in a subfolder only names that end exactly in .png or .jpg are converted, and "
      "--all-photos converts every photo's";
  EXPECT_EQ(BeforeResult(run), "webpmirror: leaving out 1 image in '" + ws.At("pics/trip") +
                                   "', such as 'IMG_0003.JPG" + why +
                                   "\nwebpmirror: leaving out 3 raw photos in '" +
                                   ws.At("pics/trip") + "', such as 'IMG_0001.CR3" + why + "\n");
  EXPECT_THAT(ResultOf(run.err), HasSubstr("4 left out by name"));
  EXPECT_TRUE(Started().empty());
}

TEST_F(RunTest, AJpegMakesTheCopyOfTheRawOfItsNameWhateverTheOrderAndTheRawOnceAlone) {
  // A camera's RAW+JPEG: the raw listed before its JPEG, after it, and one
  // alone; a PNG and a JPEG of one name still clash, as they always did.
  // The raws are LibRaw's, and their encoders read pictures of them.
  DngShape grey;
  grey.colour = [](int, int) { return Rgb{128, 128, 128}; };
  const std::string raw = MakeDng(grey);
  for (const char* name : {"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0002.jpeg", "IMG_0002.RAF",
                           "IMG_0003.dng", "a.jpg", "a.png"}) {
    const std::string path = std::string("pics/s/") + name;
    if (IsRawName(name)) {
      ws.File(path, raw);
    } else {
      ws.File(path);
    }
    // All of one time, as cameras write them on FAT's 2 s.
    SetModified(ws.At(path), -3600);
  }
  // The photos the encoders read as stored, and "a picture" for each raw's.
  auto inputs = [this] {
    std::vector<std::string> started;
    for (const std::vector<std::string>& call : Started()) {
      started.push_back(call[3] == "-s" ? "a picture" : call[3]);
    }
    return started;
  };
  // The fake encoder's copies are no WebP files to put a raw's EXIF in.
  Outcome run = ws.RunWith({"--wait", "-a", "--strip", "pics"}, "");
  // A picture's encoder starts once its thread has made it.
  EXPECT_THAT(inputs(),
              ::testing::UnorderedElementsAreArray(
                  {ws.At("pics/s/IMG_0001.JPG"), ws.At("pics/s/IMG_0002.jpeg"),
                   std::string("a picture"), ws.At("pics/s/a.jpg"), ws.At("pics/s/a.png")}));
  EXPECT_THAT(ResultOf(run.err),
              StartsWith("webpmirror: 7 images: 4 converted, 0 kept, 1 without a copy, 2 sharing "
                         "their JPEG's copy; "));
  // Once its JPEG is deleted, the raw makes the copy; --delete keeps the
  // copies that JPEGs still make.
  RemoveTree(ws.At("pics/s/IMG_0001.JPG"));
  ws.ForgetRecords();
  Outcome update = ws.RunWith({"--wait", "-a", "--update", "--delete", "pics"}, "");
  EXPECT_THAT(inputs(), ElementsAreArray({"a picture"})) << "the lone raw's alone";
  EXPECT_THAT(ResultOf(update.err), HasSubstr("1 sharing its JPEG's copy"));
  EXPECT_THAT(ResultOf(update.err), HasSubstr(", 0 deleted"));
  EXPECT_TRUE(platform::StatusOf(ws.At("pics_lin/pics/s/IMG_0002.webp")).regular);
  // The raw's own copy is up to date then.
  ws.ForgetRecords();
  Outcome again = ws.RunWith({"--wait", "-a", "--update", "pics"}, "");
  EXPECT_TRUE(Started().empty()) << again.err;
}

TEST_F(RunTest, ReportsAnExistingMirrorFolderAndGoesOn) {
  ws.File("pics/s/a.png");
  EXPECT_EQ(ws.Run("pics\n").err, "");
  Outcome again = ws.Run("pics\n");
  EXPECT_THAT(again.err, HasSubstr("folder '" + ws.At("pics_lin/pics/s") + "' already exists"));
  EXPECT_EQ(Started().size(), 2u);
}

TEST_F(RunTest, ReportsAMissingEncoderOnceAndStartsNothing) {
  RemoveTree(ws.At("libwebp"));
  ws.File("pics/a.png");
  for (int i = 0; i < 5; ++i) ws.File("pics/s/" + std::to_string(i) + ".png");
  Outcome run = ws.RunWithNoEncoderBesideOrOnPath("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  std::string program = ws.At(std::string("libwebp/cwebp") + platform::kProgramSuffix);
  EXPECT_THAT(run.err, StartsWith("webpmirror: no encoder found: '" + program + "': "));
  EXPECT_EQ(Lines(run.err), 1) << run.err;
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree.count("pics_lin/pics/s"), 1u);
  EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
}

TEST_F(RunTest, ReportsEveryStartThatFails) {
  RemoveTree(ws.At("libwebp"));
  ws.File(std::string("libwebp/cwebp") + platform::kProgramSuffix, "no program at all");
  MakeRunnable(ws.At(std::string("libwebp/cwebp") + platform::kProgramSuffix));
  ws.File("pics/a.png");
  ws.File("pics/s/b.png");
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  std::string program = ws.At(std::string("libwebp/cwebp") + platform::kProgramSuffix);
  for (const char* input : {"pics/a.png", "pics/s/b.png"}) {
    EXPECT_THAT(run.err, HasSubstr("cannot start '" + program + "' for '" + ws.At(input) + "': "));
  }
  EXPECT_EQ(Lines(run.err), 2) << run.err;
  // A Windows message with an insert left unfilled; POSIX messages have
  // none, so there this cannot fail.
  EXPECT_THAT(run.err, Not(HasSubstr("%1")));
}

TEST_F(RunTest, SkipsPipesThatWouldHoldAnEncoderForever) {
  ws.File("pics/a.png");
  ws.Folder("pics/s");
  if (!MakeFifo(ws.At("pics/pipe.png")) || !MakeFifo(ws.At("pics/s/pipe.png"))) {
    GTEST_SKIP() << "no named pipes here";
  }
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(Started(), (Calls{Call("pics/a.png", "pics_lin/pics/a.webp")}));
  EXPECT_THAT(run.err, HasSubstr("skipping '" + ws.At("pics/pipe.png") + "': not a regular file"));
  EXPECT_THAT(run.err,
              HasSubstr("skipping '" + ws.At("pics/s/pipe.png") + "': not a regular file"));
}

// Each of the first bound encoders works until bound have started, and
// the rest end at once: a run that allowed more would have more at once,
// one that allowed fewer would never have that many (and its encoders
// would wait a minute for the ones it never started).
void ExpectBound(const Workspace& ws, const std::vector<std::string>& args, int bound,
                 const std::string& folder = "pics/") {
  int images = 2 * bound + 1;
  for (int i = 0; i < images; ++i) ws.File(folder + std::to_string(i) + ".png");
  ws.Folder("held");
  ws.RunWith(args, "", {"FAKE_CWEBP_HOLD=" + std::to_string(bound) + ":" + ws.At("held")});
  auto records = ws.Records();
  EXPECT_EQ(records.size(), static_cast<size_t>(images));
  EXPECT_EQ(PeakOverlap(records), bound) << "at most that many, and that many";
  ws.ForgetRecords();
  RemoveTree(ws.At("pics"));
  RemoveTree(ws.At("held"));
}

TEST_F(RunTest, RunsOneEncoderAtOnceForEachProcessorItMayUse) {
  ExpectBound(ws, {"pics"}, EncoderBound());
}

TEST_F(RunTest, RunsAsManyEncodersAtOnceAsJobsSays) {
  struct Case {
    std::vector<std::string> args;
    int bound;
  };
  const Case cases[] = {{{"-j", "3", "pics"}, 3}, {{"--jobs=1", "pics"}, 1}, {{"-j2", "pics"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ExpectBound(ws, c.args, c.bound);
  }
}

TEST_F(RunTest, WithJobsTheBoundAlonePacesTheStartsInSubfolders) {
  ExpectBound(ws, {"-j", "3", "pics"}, 3, "pics/s/");
  // No pause after any start: none to say, however many subfolder images
  // (20 pauses would be 2 s).
  for (int i = 0; i < 25; ++i) ws.File("pics/s/" + std::to_string(i) + ".png");
  for (const char* jobs : {"-j2", "--jobs=1"}) {
    Outcome run = ws.RunWith({jobs, "--wait", "pics"}, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("paused"))) << jobs;
    EXPECT_EQ(ws.Records().size(), 25u) << jobs;
    ws.ForgetRecords();
  }
}

TEST_F(RunTest, SaysOnceWhatThePausesCostWhenTheyCostTwoSecondsOrMore) {
  // 100 ms after each start in a subfolder: 19 of them cost 1.9 s, 20 of
  // them (in two subfolders) 2 s. The line stands before the closing one,
  // with --quiet too; an unwaited run ends with it.
  const std::string line =
      "webpmirror: paused 100 ms after each of 20 starts in subfolders "
      "(2.0 s); -j " +
      std::to_string(EncoderBound()) + " runs " + std::to_string(EncoderBound()) +
      " at once without pausing\n";
  for (int i = 0; i < 19; ++i) ws.File("short/s/" + std::to_string(i) + ".png");
  for (int i = 0; i < 10; ++i) {
    ws.File("long/a/" + std::to_string(i) + ".png");
    ws.File("long/b/" + std::to_string(i) + ".jpg");
  }
  Outcome below = ws.RunWith({"--wait", "short"}, "");
  EXPECT_THAT(below.err, Not(HasSubstr("paused")));
  Outcome quiet = ws.RunWith({"--quiet", "long"}, "");
  std::vector<std::string> lines = LinesOf(quiet.err);
  ASSERT_GE(lines.size(), 2u) << quiet.err;
  EXPECT_EQ(lines[lines.size() - 2] + "\n", line);
  EXPECT_THAT(lines.back(), StartsWith("webpmirror: 20 images: 20 converted"));
  Outcome unwaited = ws.RunWith({"long"}, "");
  EXPECT_THAT(unwaited.err, HasSubstr(line));
}

TEST_F(RunTest, PausesAfterEveryStartOfASubfolderFile) {
  for (const char* name : {"1.png", "2.png", "3.jpg", "4.jpg"})
    ws.File(std::string("pics/s/") + name);
  Outcome run = ws.Run("pics\n");
  auto records = ws.Records();
  ASSERT_EQ(records.size(), 4u);
  // 100 ms from each start to the next, as the system made each process:
  // the encoder's own first step can come much later on a loaded machine.
  // Linux counts it in ticks of 10 ms.
  std::vector<double> created;
  created.reserve(records.size());
  for (const EncoderRecord& record : records) created.push_back(record.created);
  std::sort(created.begin(), created.end());
  for (size_t i = 1; i < created.size(); ++i) {
    EXPECT_GE(created[i] - created[i - 1], 0.09) << "between starts " << i << " and " << i + 1;
  }
  EXPECT_GE(run.seconds, 0.4) << "the last start is paused after too";
}

TEST_F(RunTest, ConvertsHostileNamesAsPlainNames) {
  std::vector<std::string> names;
  for (const char* name : {"a b", "q\"uote", "$(touch pwned)", "`touch pwned`", "semi;colon",
                           "amp&er", "%TEMP%", "\xff\xfe\x80", "-leading", "it's", "back\\slash",
                           "pipe|gt>lt<", "star*?", "!bang^", "colon:"}) {
    if (NameAllowed(name)) names.push_back(name);
  }
  std::string dir_name = "$HOME;&%TEMP%'`";
  std::string sub = "sub $(x)";
  Calls expected;
  for (const std::string& name : names) {
    ws.File(dir_name + "/" + name + ".png");
    ws.File(dir_name + "/" + sub + "/" + name + ".jpg");
    expected.push_back(
        Call(dir_name + "/" + name + ".png", dir_name + "_lin/" + dir_name + "/" + name + ".webp"));
    expected.push_back(Call(dir_name + "/" + sub + "/" + name + ".jpg",
                            dir_name + "_lin/" + dir_name + "/" + sub + "/" + name + ".webp"));
  }
  // Far past any fixed buffer for a path or a command line.
  std::string long_folder(120, 'd'), long_name(140, 'f');
  ws.File(dir_name + "/" + long_folder + "/" + long_name + ".png");
  expected.push_back(
      Call(dir_name + "/" + long_folder + "/" + long_name + ".png",
           dir_name + "_lin/" + dir_name + "/" + long_folder + "/" + long_name + ".webp"));
  auto before = Snapshot(ws.work());

  Outcome run = ws.Run(dir_name + "\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Sorted(Started()), Sorted(expected));
  ExpectOnlyMirrorChanged(before, Snapshot(ws.work()), dir_name);
  // Where a shell would have made it: in the working directory of the
  // encoder, the run's own.
  EXPECT_EQ(Snapshot(ws.work()).count("pwned"), 0u);
}

TEST_F(RunTest, ConvertsNamesInAnyScriptExactly) {
  // Each name as stem and suffix, so that the output's name is known.
  const std::pair<const char*, const char*> names[] = {
      {"\xe6\x9d\xb1\xe4\xba\xac", ".jpg"},                          // Tokyo
      {"\xc3\xa9t\xc3\xa9 photo", ".v2.png"},                        // accented, a blank
      {"\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1", ".png"},  // Greek
      {"\xf0\x9f\x98\x80 smile", ".png"},                            // emoji
      {"\xc4\x81"
       "bc",
       ".png"},                                           // a with macron ...
      {"abc", ".jpg"},                                    // ... is not a
      {"col\xef\xbc\x9ax", ".jpg"},                       // fullwidth colon
      {"\xe4\xba\x88\xe5\xae\x9a \xe8\xa1\xa8", ".png"},  // 0x5C trail bytes in 932
  };
  // Fullwidth backslashes: a legal name that best fit would make a path.
  const std::string sub = "x\xef\xbc\xbc..\xef\xbc\xbc..\xef\xbc\xbc..\xef\xbc\xbcoutside";
  Calls expected;
  std::vector<std::string> outputs;
  for (const auto& name : names) {
    std::string file = std::string(name.first) + name.second;
    ws.File("pics/" + file);
    ws.File("pics/" + sub + "/" + file);
    outputs.push_back(std::string("pics_lin/pics/") + name.first + ".webp");
    expected.push_back(Call("pics/" + file, outputs.back()));
    // In a subfolder only what ends in exactly one .png or .jpg.
    if (std::string(name.second) == ".v2.png") continue;
    outputs.push_back("pics_lin/pics/" + sub + "/" + name.first + ".webp");
    expected.push_back(Call("pics/" + sub + "/" + file, outputs.back()));
  }
  auto around = Snapshot(ws.At(".."));
  auto before = Snapshot(ws.work());

  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Sorted(Started()), Sorted(expected));
  auto after = Snapshot(ws.work());
  for (size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(after[outputs[i]], FakeWebp(expected[i][3])) << outputs[i];
  }
  ExpectOnlyMirrorChanged(before, after, "pics");
  auto around_after = Snapshot(ws.At(".."));
  for (const auto& file : around_after) {
    if (file.first.compare(0, 5, "work/") == 0 || file.first.compare(0, 4, "log/") == 0) continue;
    EXPECT_EQ(around.count(file.first), 1u) << "made outside the working directory: " << file.first;
  }
}

TEST_F(RunTest, LeavesOutNamesWithALineBreak) {
  if (!NameAllowed("two\nlines.png")) GTEST_SKIP() << "no line breaks in names here";
  ws.File("pics/two\nlines.png");
  ws.File("pics/lines.png");
  ws.File("pics/s/cr\r.png");
  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(Started(), (Calls{Call("pics/lines.png", "pics_lin/pics/lines.webp")}));
  EXPECT_THAT(run.err, HasSubstr("leaving out 'two?lines.png' in '" + ws.At("pics") + "'"));
  EXPECT_EQ(Lines(run.err), 2) << run.err;
}

}  // namespace
