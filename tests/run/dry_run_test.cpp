// --dry-run: what the run would do, said and not done; the run with the
// same options then does what it said.
#include "run_fixture.h"

namespace {

using Args = std::vector<std::string>;

class DryRunTest : public RunTest {
 protected:
  // A line of a dry run, paths below the work folder.
  std::string Convert(const std::string& image, const std::string& copy) const {
    return "convert '" + ws.At(image) + "' to '" + ws.At(copy) + "'\n";
  }
  std::string Delete(const std::string& copy) const { return "delete '" + ws.At(copy) + "'\n"; }
};

TEST_F(DryRunTest, SaysWhatTheRunWouldConvertAndDeleteDoesNothingAndTheRunThenDoesIt) {
  for (const char* name : {"a.png", "notes.txt", "s/b.jpg", "s/IMG.JPG", "s/t/c.png"}) {
    ws.File(std::string("pics/") + name);
  }
  ws.File("pics_lin/pics/stale.webp", "an earlier copy");
  ws.Folder("pics_lin/pics/s");
  auto before = Snapshot(ws.work());
  // In the order of the listings, each folder's images before the folders
  // below it, then its copies to delete; the near miss is named.
  Outcome dry = ws.RunWith({"-n", "-r", "--delete", "pics"}, "");
  EXPECT_EQ(dry.out, Convert("pics/a.png", "pics_lin/pics/a.webp") +
                         Convert("pics/notes.txt", "pics_lin/pics/notes.webp") +
                         Convert("pics/s/b.jpg", "pics_lin/pics/s/b.webp") +
                         Convert("pics/s/t/c.png", "pics_lin/pics/s/t/c.webp") +
                         Delete("pics_lin/pics/stale.webp") +
                         "4 images: 4 to convert, 0 kept, 1 left out by name, 1 to delete\n");
  const std::string notices =
      "webpmirror: folder '" + ws.At("pics_lin/pics/s") + "' already exists\n" +
      "webpmirror: leaving out 1 image in '" + ws.At("pics/s") +
      "', such as 'IMG.JPG': in a subfolder only names that end exactly in .png or .jpg are "
      "converted, and --all-photos converts every photo's\n";
  EXPECT_EQ(dry.err, notices);
  EXPECT_EQ(dry.exit_code, 0);
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()), before) << "a dry run made, changed or deleted something";

  Outcome run = ws.RunWith({"-r", "--delete", "--wait", "pics"}, "");
  // Top-level starts follow one another at once: either encoder may begin first.
  EXPECT_EQ(Sorted(Started()), Sorted({Call("pics/a.png", "pics_lin/pics/a.webp"),
                                       Call("pics/notes.txt", "pics_lin/pics/notes.webp"),
                                       Call("pics/s/b.jpg", "pics_lin/pics/s/b.webp"),
                                       Call("pics/s/t/c.png", "pics_lin/pics/s/t/c.webp")}));
  EXPECT_EQ(BeforeResult(run),
            notices + "webpmirror: deleted '" + ws.At("pics_lin/pics/stale.webp") + "'\n");
  EXPECT_THAT(run.err, HasSubstr(": 4 images: 4 converted, 0 kept, 0 without a copy, 1 left out "
                                 "by name, 1 deleted; "));
  EXPECT_EQ(Snapshot(ws.work()).count("pics_lin/pics/stale.webp"), 0u);
}

TEST_F(DryRunTest, WithUpdateSaysOnlyWhatWouldBeConvertedAgainAndWritesNoRecord) {
  for (const char* name : {"a.png", "b.png", "s/c.png"}) ws.File(std::string("pics/") + name);
  Outcome run = ws.RunWith({"--wait", "pics"}, "");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Each copy has its photo's time; c.png changed since its copy was made.
  SetModified(ws.At("pics/s/c.png"), 120);
  ws.ForgetRecords();
  auto before = Snapshot(ws.work());

  Outcome dry = ws.RunWith({"--update", "--dry-run", "pics"}, "");
  EXPECT_EQ(dry.out,
            Convert("pics/s/c.png", "pics_lin/pics/s/c.webp") + "3 images: 1 to convert, 2 kept\n");
  EXPECT_EQ(dry.err, "");
  // Another quality: every copy again, said as the run says it.
  dry = ws.RunWith({"-n", "--update", "--quality", "50", "pics"}, "");
  EXPECT_EQ(dry.out, Convert("pics/a.png", "pics_lin/pics/a.webp") +
                         Convert("pics/b.png", "pics_lin/pics/b.webp") +
                         Convert("pics/s/c.png", "pics_lin/pics/s/c.webp") +
                         "3 images: 3 to convert, 0 kept\n");
  EXPECT_EQ(dry.err, "webpmirror: converting every image of '" + ws.At("pics") +
                         "' again: its copies were made at quality 10, this run makes 50\n");
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()), before) << "a dry run made, changed or deleted something";

  run = ws.RunWith({"--update", "--wait", "pics"}, "");
  EXPECT_EQ(Started(), Calls{Call("pics/s/c.png", "pics_lin/pics/s/c.webp")});
}

TEST_F(DryRunTest, RefusesTheFoldersTheRunRefusesAndEndsWithStatusOne) {
  ws.File("pics/a.png");
  Outcome dry = ws.RunWith({"-n", "pics", "nothere"}, "");
  EXPECT_EQ(dry.out,
            Convert("pics/a.png", "pics_lin/pics/a.webp") + "1 image: 1 to convert, 0 kept\n");
  // A plain name's listing says what is wrong with it, as in a run.
  EXPECT_THAT(dry.err, StartsWith("webpmirror: cannot list folder '" + ws.At("nothere") + "': "));
  EXPECT_EQ(Lines(dry.err), 1) << dry.err;
  EXPECT_EQ(dry.exit_code, 1) << "a problem, as a run that waits says it";
  EXPECT_EQ(Started(), Calls{});
}

}  // namespace
