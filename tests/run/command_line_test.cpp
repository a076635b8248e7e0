// The command line: options, a folder given as an argument, and --wait.
#include "run_fixture.h"

namespace {

using Args = std::vector<std::string>;
using ::testing::UnorderedElementsAreArray;

// Help is usage on stdout, and names every option, the exit statuses and
// where the encoder is looked for.
void ExpectHelp(const Outcome& run) {
  EXPECT_THAT(
      run.out,
      StartsWith("Usage: webpmirror [--wait] [--quiet] [--update] [--quality N] [--max-size N]\n"
                 "                  [--keep-location | --strip] [--min-rating N] [-r] [-j N] [-n]\n"
                 "                  [--delete] [-a] [--watch [--watch-interval N]] [FOLDER...]\n"));
  for (const char* text :
       {"--wait", "--quiet", "--quality N", "--update", "-r, --recursive", "-j N, --jobs N",
        "-n, --dry-run", "--delete", "-a, --all-photos", "--max-size N", "--min-rating N",
        "--watch ", "--watch-interval N", "-h, --help", "--version", "  --  ", "Exit status",
        "libwebp/cwebp", "input dirName:"}) {
    EXPECT_THAT(run.out, HasSubstr(text));
  }
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
}

TEST_F(RunTest, TakesTheOptionsAndRefusesWhatItDoesNotKnow) {
  ws.File("pics/a.png");
  ws.File("other/b.png");
  struct Case {
    Args args;
    std::string out;  // "help": the usage text
    std::string err;
    int exit_code;
  };
  const std::string see = " (see --help)\n";
  // Builds the refusal for a bad --max-size value. It holds see by reference, so it must not
  // outlive this test's body.
  auto max_size = [&see](const std::string& value) {
    return "webpmirror: --max-size takes a whole number of pixels from 1 to 16383, not '" + value +
           "'" + see;
  };
  // A missing value is answered with "needs", a bad one with "takes", and an empty value after "="
  // counts as given: "--quality=" is refused as ''. Help wins over an unknown option behind it, as
  // in "--wait --help --x". The numbers sit just outside the ranges, such as 101 for quality,
  // 16384 for the size and 86401 for the interval.
  const Case cases[] = {
      {{"--help"}, "help", "", 0},
      {{"-h"}, "help", "", 0},
      {{"--wait", "--help", "--x"}, "help", "", 0},
      {{"--version"}, "webpmirror " PROJECT_VERSION "\n", "", 0},
      {{"--x"}, "", "webpmirror: unknown option '--x'" + see, 2},
      {{"-x", "pics"}, "", "webpmirror: unknown option '-x'" + see, 2},
      {{"--recursive", "--help"}, "help", "", 0},
      {{"pics", "--quality"}, "", "webpmirror: --quality needs a number from 0 to 100" + see, 2},
      {{"--quality", "101", "pics"},
       "",
       "webpmirror: --quality takes a number from 0 to 100, not '101'" + see,
       2},
      {{"--quality=", "pics"},
       "",
       "webpmirror: --quality takes a number from 0 to 100, not ''" + see,
       2},
      {{"--quality", "-5", "pics"},
       "",
       "webpmirror: --quality takes a number from 0 to 100, not '-5'" + see,
       2},
      {{"--quality=high", "pics"},
       "",
       "webpmirror: --quality takes a number from 0 to 100, not 'high'" + see,
       2},
      {{"--qualityx=5", "pics"}, "", "webpmirror: unknown option '--qualityx=5'" + see, 2},
      {{"pics", "-j"}, "", "webpmirror: -j needs a number from 1" + see, 2},
      {{"--jobs"}, "", "webpmirror: --jobs needs a number from 1" + see, 2},
      {{"-j", "0", "pics"}, "", "webpmirror: -j takes a whole number from 1, not '0'" + see, 2},
      {{"-j-2", "pics"}, "", "webpmirror: -j takes a whole number from 1, not '-2'" + see, 2},
      {{"--jobs=", "pics"}, "", "webpmirror: --jobs takes a whole number from 1, not ''" + see, 2},
      {{"--jobs", "two", "pics"},
       "",
       "webpmirror: --jobs takes a whole number from 1, not 'two'" + see,
       2},
      {{"-j1.5", "pics"}, "", "webpmirror: -j takes a whole number from 1, not '1.5'" + see, 2},
      {{"--jobsx", "pics"}, "", "webpmirror: unknown option '--jobsx'" + see, 2},
      {{"pics", "--max-size"},
       "",
       "webpmirror: --max-size needs a whole number of pixels from 1 to 16383" + see,
       2},
      {{"--max-size", "0", "pics"}, "", max_size("0"), 2},
      {{"pics", "--min-rating"},
       "",
       "webpmirror: --min-rating needs a rating from 1 to 5" + see,
       2},
      {{"--min-rating", "0", "pics"},
       "",
       "webpmirror: --min-rating takes a rating from 1 to 5, not '0'" + see,
       2},
      {{"--min-rating=33", "pics"},
       "",
       "webpmirror: --min-rating takes a rating from 1 to 5, not '33'" + see,
       2},
      {{"--max-size=-5", "pics"}, "", max_size("-5"), 2},
      {{"--max-size", "abc", "pics"}, "", max_size("abc"), 2},
      {{"--max-size=1.5", "pics"}, "", max_size("1.5"), 2},
      {{"--max-size=16384", "pics"}, "", max_size("16384"), 2},
      {{"--max-size=", "pics"}, "", max_size(""), 2},
      {{"--keep-location", "--strip", "pics"},
       "",
       "webpmirror: --keep-location and --strip cannot go together" + see,
       2},
      {{"-n", "--watch", "pics"},
       "",
       "webpmirror: --watch and -n cannot go together: a dry run changes nothing to keep in step" +
           see,
       2},
      {{"--watch-interval", "5", "pics"},
       "",
       "webpmirror: --watch-interval is for --watch" + see,
       2},
      {{"--watch", "pics", "--watch-interval"},
       "",
       "webpmirror: --watch-interval needs a whole number of seconds from 1 to 86400" + see,
       2},
      {{"--watch", "--watch-interval=0", "pics"},
       "",
       "webpmirror: --watch-interval takes a whole number of seconds from 1 to 86400, not '0'" +
           see,
       2},
      {{"--watch", "--watch-interval", "86401", "pics"},
       "",
       "webpmirror: --watch-interval takes a whole number of seconds from 1 to 86400, not '86401'" +
           see,
       2},
      // Windows' own switch; elsewhere a path that names no folder.
      {{"/?"}, IsWindows() ? "help" : "", IsWindows() ? "" : "webpmirror: no folder '/?'\n", 0},
  };
  // Taken once, before the loop: every case must leave the tree as it was, so one snapshot serves
  // them all.
  auto before = Snapshot(ws.work());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Outcome run = ws.RunWith(c.args, "pics\n");  // read, it would convert pics
    if (c.out == "help") {
      ExpectHelp(run);
    } else {
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.exit_code, c.exit_code);
    }
    EXPECT_EQ(Snapshot(ws.work()), before) << "made or changed something";
  }
  // Checked after the loop, this covers all cases together: not one of them may have started an
  // encoder.
  EXPECT_EQ(Started(), Calls{});
}

TEST_F(RunTest, TakesTheFolderFromTheCommandLineWholeAndNeverPrompts) {
  // These are the UTF-8 bytes of a two-character name, written as escapes so that the encoding of
  // the source file does not matter.
  const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac";
  for (const std::string& folder : {std::string("my pics"), std::string("-dash"), tokyo}) {
    ws.File(folder + "/a.png");
  }
  struct Case {
    Args args;
    std::string folder;
  };
  // "--" ends the options, so "-dash" behind it is a folder and not an unknown option. A separator
  // at the end of the argument must not reach the mirror's name: the copy is still expected under
  // the plain folder name with "_lin".
  const Case cases[] = {
      {{"my pics"}, "my pics"},
      {{"--", "-dash"}, "-dash"},
      {{tokyo + platform::kSeparator}, tokyo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // The input names a folder that does not exist, so a run that read it would have something to
    // report. Empty output also shows that no prompt was written.
    Outcome run = ws.RunWith(c.args, "other\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(ReadBytes(ws.At(c.folder + "_lin/" + c.folder + "/a.webp")),
              FakeWebp(ws.At(c.folder + "/a.png")));
  }
  // Three folders with one image each: a further call would mean that an image was encoded twice
  // or another folder was taken.
  EXPECT_EQ(Started().size(), 3u);
}

TEST_F(RunTest, RefusesAFolderArgumentByTheRulesOfATypedWord) {
  ws.File("pics/s/a.png");
  auto before = Snapshot(ws.work());
  for (const std::string& word : {std::string(""), std::string("."), std::string("..")}) {
    SCOPED_TRACE(word);
    for (bool wait : {false, true}) {
      // The input names a real folder with an image. A run that fell back to it after refusing the
      // argument would start an encoder and change the tree, which the checks after the loops
      // catch.
      Outcome run = ws.RunWith(wait ? Args{"--wait", word} : Args{word}, "pics\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err,
                "webpmirror: '" + word + "' does not name a folder in the working directory\n");
      // The message is the same either way, but only a waited run turns the refusal into exit
      // status 1.
      EXPECT_EQ(run.exit_code, wait ? 1 : 0) << "wait " << wait;
    }
  }
  EXPECT_EQ(Snapshot(ws.work()), before);
  EXPECT_EQ(Started(), Calls{});
}

// Encoders that work a second, more of them than run at once, the last
// one started in a subfolder.
void MakeImagesForLongEncodes(const Workspace& ws) {
  // One image more than may be encoded at once, so at least one encoder has to wait for another to
  // end. With the two in pics/s that makes EncoderBound() + 3 images, the count the waiting test
  // expects.
  for (int i = 0; i < EncoderBound() + 1; ++i) ws.File("pics/" + std::to_string(i) + ".png");
  ws.File("pics/s/y.jpg");
  ws.File("pics/s/z.png");
}

TEST_F(RunTest, WaitsForEveryEncoderAndChecksIt) {
  MakeImagesForLongEncodes(ws);
  Outcome run = ws.RunWith({"--wait", "pics"}, "", {"FAKE_CWEBP_SLEEP_MS=1000"});
  EXPECT_EQ(BeforeResult(run), "");
  EXPECT_EQ(run.exit_code, 0);
  auto records = ws.Records();
  EXPECT_EQ(records.size(), static_cast<size_t>(EncoderBound() + 3));
  for (const EncoderRecord& record : records) {
    // An encoder that ended after the program did was not waited for. The one-second sleep makes
    // such a gap wide enough to show.
    EXPECT_LE(record.end, run.exited_at) << record.args.at(3) << " ended after the run";
  }
}

TEST_F(RunTest, WaitsForTheLastEncoderAndExitsWithOneWhenItFailed) {
  MakeImagesForLongEncodes(ws);
  Outcome run =
      ws.RunWith({"--wait", "pics"}, "", {"FAKE_CWEBP_SLEEP_MS=1000", "FAKE_CWEBP_FAIL=z.png"});
  // The failure is expected twice, once when it happens and once in the closing list of problems,
  // which WithProblemsRepeated adds to the expected text.
  EXPECT_EQ(BeforeResult(run),
            WithProblemsRepeated("webpmirror: '" + ws.At("pics/s/z.png") +
                                 "' has no copy: the encoder ended with status 1\n"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Snapshot(ws.work()).count("pics_lin/pics/s/z.webp"), 0u);
}

TEST_F(RunTest, EndsAWaitedRunWithItsProblemsAfterEveryEncodersOwnLines) {
  // 60 images whose encoder prints 40 lines each: a problem reported among
  // them is said again once they have all ended, the first 20 of them.
  const int images = 60;
  // Starting at 100 gives all names three digits, so their alphabetical order is also their
  // numeric order: image(2) is "pics/102.png".
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  for (int i = 0; i < images; ++i) ws.File(image(i));
  auto problem = [&](int i) {
    return "webpmirror: '" + ws.At(image(i)) + "' has no copy: the encoder ended with status 1";
  };
  // One failure needs the singular "problem", and 25 exceed the 20 that are repeated. The last
  // case fails without waiting and must get neither the list nor the result line.
  struct Case {
    bool wait;
    int failing;  // the first ones from the 3rd on
  } cases[] = {{true, 1}, {true, 25}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.failing) + (c.wait ? " failing, waited" : " failing"));
    std::string exits;
    // substr(5) cuts off "pics/", so one failing image gives "102.png=1,". The 25 failing ones run
    // from 102.png to 126.png.
    for (int i = 2; i < 2 + c.failing; ++i) exits += image(i).substr(5) + "=1,";
    Args args = c.wait ? Args{"--wait", "pics"} : Args{"pics"};
    Outcome run = ws.RunWith(args, "", {"FAKE_CWEBP_LINES=40", "FAKE_CWEBP_EXIT=" + exits});
    if (!c.wait) {
      EXPECT_THAT(LinesOf(run.err), Not(Contains(HasSubstr("in this run:"))))
          << "a run that did not wait";
      EXPECT_EQ(ResultOf(run.err), "") << "a run that did not wait";
      continue;
    }
    // Then, last, what became of the images.
    EXPECT_THAT(
        ResultOf(run.err),
        StartsWith("webpmirror: 60 images: " + std::to_string(images - c.failing) +
                   " converted, 0 kept, " + std::to_string(c.failing) + " without a copy; "));
    std::vector<std::string> lines = LinesOf(BeforeResult(run));
    // The problems as they were reported, in the order the encoders ended.
    std::vector<std::string> reported, expected;
    // This also picks up the closing list, since its lines have the same prefix. With 25 failures
    // that makes 25 reports, a heading, 20 repeats and the "more above" line, 47 in all.
    for (const std::string& line : lines) {
      if (line.rfind("webpmirror: ", 0) == 0) reported.push_back(line);
    }
    for (int i = 2; i < 2 + c.failing; ++i) expected.push_back(problem(i));
    // Must come before the resize, which would otherwise fill missing reports with empty strings.
    // Cutting to the expected count then leaves the reports made during the run, as the closing
    // list comes after them.
    ASSERT_GE(reported.size(), expected.size());
    reported.resize(expected.size());
    // Encoders run side by side and may end in any order, so the reports are compared without
    // regard to it.
    EXPECT_THAT(reported, UnorderedElementsAreArray(expected));
    std::vector<std::string> end = {"webpmirror: " + std::to_string(c.failing) +
                                    (c.failing == 1 ? " problem" : " problems") + " in this run:"};
    // The repeats are taken from what was reported, not from the expected list, because they must
    // keep the order in which the problems came up.
    end.insert(end.end(), reported.begin(), reported.begin() + std::min(c.failing, 20));
    if (c.failing > 20) {
      end.push_back("webpmirror: and " + std::to_string(c.failing - 20) + " more above");
    }
    // No line may be lost or added. With 25 failures that is 60 * 40 = 2400 encoder lines, 25
    // reports and 22 closing lines, 2447 in all; with one failure it is 2400 + 1 + 2 = 2403.
    EXPECT_EQ(static_cast<int>(lines.size()),
              images * 40 + c.failing + static_cast<int>(end.size()));
    ASSERT_GE(lines.size(), end.size());
    // Comparing the tail shows that the list comes after the last encoder line, with nothing
    // behind it but the result that BeforeResult has taken off.
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(end.size()), lines.end()),
              end);
  }
}

TEST_F(RunTest, QuietShowsAnEncodersLinesOnlyForAnImageWithoutACopyRightAfterItsReport) {
  // 60 images whose encoder prints 40 lines each, the 3rd failing: its 40
  // lines follow its report, and no other encoder's are shown.
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  for (int i = 0; i < 60; ++i) ws.File(image(i));
  Outcome run =
      ws.RunWith({"--quiet", "pics"}, "", {"FAKE_CWEBP_LINES=40", "FAKE_CWEBP_FAIL=102.png"});
  std::string problem =
      "webpmirror: '" + ws.At(image(2)) + "' has no copy: the encoder ended with status 1\n";
  std::string lines;
  for (int i = 1; i <= 40; ++i) {
    lines += "statistics line " + std::to_string(i) + " of " + ws.At(image(2)) + "\n";
  }
  // An exact comparison, so a single line from one of the 59 encoders that succeed would fail it,
  // and so would a gap between the report and its 40 lines.
  EXPECT_EQ(BeforeResult(run), problem + lines + "webpmirror: 1 problem in this run:\n" + problem);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.exit_code, 1) << "it waits, as --wait does";
  EXPECT_EQ(Started().size(), 60u);
}

TEST_F(RunTest, QuietHoldsOnlyTheLastLinesOfARunawayEncoderAndSaysSo) {
  // Each writes far more than a pipe holds: read as it comes, none waits.
  for (const char* name : {"a.png", "b.png", "c.png"}) ws.File(std::string("pics/") + name);
  // 20000 lines of more than 20 characters come to over 400,000 bytes per encoder, far beyond the
  // 64 kB that are held. Only b.png fails, so only its lines may show.
  Outcome run =
      ws.RunWith({"--quiet", "pics"}, "", {"FAKE_CWEBP_LINES=20000", "FAKE_CWEBP_FAIL=b.png"});
  std::vector<std::string> lines = LinesOf(BeforeResult(run));
  // Guards the indexes below: lines[2] and lines[size - 3] need the report, the notice, at least
  // one encoder line and the two closing lines.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "webpmirror: '" + ws.At("pics/b.png") +
                          "' has no copy: the encoder ended with status 1");
  EXPECT_EQ(lines[1], "webpmirror: the encoder wrote more than 64 kB; its last lines:");
  EXPECT_THAT(lines[2], StartsWith("statistics line ")) << "a whole line";
  EXPECT_EQ(lines[lines.size() - 3], "statistics line 20000 of " + ws.At("pics/b.png"));
  // Leaves about 6 kB above the 64 kB held for the program's own lines.
  EXPECT_LE(run.err.size(), 70u * 1024) << "held whole";
  EXPECT_EQ(Started().size(), 3u);
}

TEST_F(RunTest, WaitsWithoutCountingAnEarlierRunsMirrorFolderAsAProblem) {
  ws.File("pics/s/a.png");
  // Stands in for an earlier run: the folder is there, but holds no copy yet.
  ws.Folder("pics_lin/pics/s");
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  // The notice appears once and no list of problems follows it, which is how a notice differs from
  // a problem in the output.
  EXPECT_EQ(BeforeResult(run),
            "webpmirror: folder '" + ws.At("pics_lin/pics/s") + "' already exists\n");
  EXPECT_EQ(run.exit_code, 0) << "every image has its copy";
}

}  // namespace
