// --delete: the copies that no image makes any more go, and nothing else.
#include "run_fixture.h"

namespace {

// Every file and folder below the mirror tree of pics.
std::map<std::string, std::string> MirrorOf(const std::map<std::string, std::string>& tree) {
  std::map<std::string, std::string> mirror;
  for (const auto& entry : tree) {
    if (entry.first.compare(0, 9, "pics_lin/") == 0) mirror.insert(entry);
  }
  return mirror;
}

TEST_F(RunTest, DeleteRemovesOnlyCopiesThatNoImageMakesAndTheFoldersOfGoneSources) {
  for (const char* name : {"a.png", "s/b.png", "s/t/c.png"}) ws.File(std::string("pics/") + name);
  // What earlier runs left, and what the user put in the mirror.
  const char* kept[] = {"notes.txt",  "a.old.webp", "A.WEBP.bak",
                        "s/t/c.webp", "s/t/x.webp", "kept/keep.txt"};
  const char* stray[] = {"old.webp", "s/gone.webp", "gone/g.webp", "gone/deeper/h.webp",
                         "kept/k.webp"};
  auto earlier = [&] {
    for (const char* name : kept) ws.File(std::string("pics_lin/pics/") + name, "the user's");
    for (const char* name : stray) ws.File(std::string("pics_lin/pics/") + name, "a copy");
  };
  earlier();
  auto before = Snapshot(ws.work());

  // One level below the top: the copies of s/t are not the run's to judge.
  Outcome run = ws.RunWith({"--delete", "--wait", "pics"}, "");
  EXPECT_THAT(run.err, HasSubstr(" kept, 0 without a copy, 7 deleted; "));
  std::map<std::string, std::string> expected = MirrorOf(before);
  for (const char* name : stray) expected.erase(std::string("pics_lin/pics/") + name);
  expected.erase("pics_lin/pics/gone");
  expected.erase("pics_lin/pics/gone/deeper");
  expected["pics_lin/pics/a.webp"] = FakeWebp(ws.At("pics/a.png"));
  expected["pics_lin/pics/s/b.webp"] = FakeWebp(ws.At("pics/s/b.png"));
  expected["pics_lin/pics.webpmirror"] =
      "quality 10\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
      "ended\n";
  EXPECT_EQ(MirrorOf(Snapshot(ws.work())), expected);
  for (const char* name : stray) {
    EXPECT_THAT(run.err, HasSubstr("webpmirror: deleted '" +
                                   ws.At(std::string("pics_lin/pics/") + name) + "'\n"));
  }
  EXPECT_THAT(run.err,
              HasSubstr("webpmirror: deleted folder '" + ws.At("pics_lin/pics/gone") + "'\n"));
  // Nothing outside the mirror.
  auto after = Snapshot(ws.work());
  for (const auto& entry : before) {
    if (entry.first.compare(0, 9, "pics_lin/") != 0) {
      EXPECT_EQ(after[entry.first], entry.second) << entry.first;
    }
  }

  // Every level with -r: s/t's stray copy too.
  run = ws.RunWith({"--delete", "-r", "--wait", "pics"}, "");
  EXPECT_THAT(run.err, HasSubstr(" 1 deleted; "));
  expected.erase("pics_lin/pics/s/t/x.webp");
  expected["pics_lin/pics/s/t/c.webp"] = FakeWebp(ws.At("pics/s/t/c.png"));
  EXPECT_EQ(MirrorOf(Snapshot(ws.work())), expected);

  // Without --delete nothing goes.
  earlier();
  auto again = MirrorOf(Snapshot(ws.work()));
  run = ws.RunWith({"-r", "--wait", "pics"}, "");
  after = Snapshot(ws.work());
  for (const auto& entry : again) EXPECT_EQ(after.count(entry.first), 1u) << entry.first;
  EXPECT_THAT(run.err, Not(HasSubstr("deleted")));
}

TEST_F(RunTest, RecursiveLeavesOutTheFoldersANasKeepsBesidePhotosAndDeleteNothingInThem) {
  // Synology's thumbnails of each photo and its recycle bin, in the
  // source; its thumbnails of the copies, in the mirror on the same share.
  for (const char* name : {"a.jpg", "2024/b.jpg", "2024/@eaDir/b.jpg/SYNOFILE_THUMB_XL.jpg",
                           "#recycle/old.jpg", "2024/#snapshot/b.jpg"}) {
    ws.File(std::string("pics/") + name);
  }
  const char* nas_copies[] = {"pics_lin/pics/2024/@eaDir/b.webp/SYNOFILE_THUMB_XL.jpg",
                              "pics_lin/pics/@eaDir/a.webp/SYNOFILE_THUMB_M.jpg"};
  for (const char* name : nas_copies) ws.File(name, "the NAS's");
  Outcome run = ws.RunWith({"-r", "--delete", "--wait", "pics"}, "");
  EXPECT_EQ(BeforeResult(run),
            "webpmirror: folder '" + ws.At("pics_lin/pics/2024") + "' already exists\n");
  EXPECT_EQ(Sorted(Started()), Sorted({Call("pics/a.jpg", "pics_lin/pics/a.webp"),
                                       Call("pics/2024/b.jpg", "pics_lin/pics/2024/b.webp")}));
  for (const char* name : nas_copies) EXPECT_EQ(ReadBytes(ws.At(name)), "the NAS's") << name;
  EXPECT_FALSE(platform::StatusOf(ws.At("pics_lin/pics/#recycle")).read);
}

TEST_F(RunTest, DeleteLeavesTheMirrorOfAGoneFolderThatHoldsAHiddenEntryWithoutAWord) {
  // QNAP's thumbnails of the copies, hidden where dot names are, in the
  // mirror of a folder since deleted.
  ws.File("pics/a.jpg");
  ws.File("pics_lin/pics/gone/b.webp", "a copy");
  ws.File("pics_lin/pics/gone/.@__thumb/b.webp.jpg", "the NAS's");
  Outcome dry = ws.RunWith({"-n", "--delete", "pics"}, "");
  EXPECT_THAT(dry.out, HasSubstr("delete '" + ws.At("pics_lin/pics/gone/b.webp") + "'\n"));
  EXPECT_THAT(dry.out, Not(HasSubstr("delete folder")));
  for (int round = 0; round < 2; ++round) {
    Outcome run = ws.RunWith({"--delete", "--wait", "pics"}, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("cannot delete"))) << "round " << round;
  }
  EXPECT_FALSE(platform::StatusOf(ws.At("pics_lin/pics/gone/b.webp")).read);
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/gone/.@__thumb/b.webp.jpg")), "the NAS's");
}

}  // namespace
