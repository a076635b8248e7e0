// Faults that file permissions make.
#include <sys/stat.h>
#include <unistd.h>

#include "run_fixture.h"

namespace {

TEST_F(RunTest, ReportsASubfolderThatCannotBeReadAndGoesOn) {
  ws.File("pics/a/1.png");
  ws.File("pics/b/2.png");
  ws.File("pics/c.png");
  // Mode 0 shuts out even the owner, but not root, so the run has to be an unprivileged one.
  chmod(ws.At("pics/a").c_str(), 0);
  ws.OpenToAll();
  Outcome run = ws.RunUnprivileged("pics\n");
  // Opened again before the checks, so that the folder can be listed and cleared away.
  chmod(ws.At("pics/a").c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err,
              HasSubstr("cannot list folder '" + ws.At("pics/a") + "': Permission denied"));
  // Compared sorted: which photos were started matters here, not in what order.
  EXPECT_EQ(Sorted(Started()), Sorted({Call("pics/b/2.png", "pics_lin/pics/b/2.webp"),
                                       Call("pics/c.png", "pics_lin/pics/c.webp")}));
}

TEST_F(RunTest, ConvertsNothingInAWorkingDirectoryItCannotWrite) {
  ws.File("pics/a.png");
  ws.OpenToAll();
  // Can be read and entered, but no file can be made in it, so the scratch list fails before any
  // photo is started.
  chmod(ws.work().c_str(), 0555);
  auto before = Snapshot(ws.work());
  Outcome run = ws.RunUnprivileged("pics\n");
  chmod(ws.work().c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr("cannot write 'dirlist.txt': Permission denied"));
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()), before);
}

TEST_F(RunTest, ReplacesAScratchNameThatIsALinkOrAPipe) {
  ws.File("pics/a.png");
  ws.File("pics/s/b.png");
  std::string outside = ws.At("../outside.txt");
  // The second round swaps the two, so each scratch name is tried both as a link and as a pipe.
  for (bool link_first : {true, false}) {
    WriteBytes(outside, "keep me");
    const char* link = link_first ? "dirlist.txt" : "filelist.txt";
    const char* pipe = link_first ? "filelist.txt" : "dirlist.txt";
    ASSERT_EQ(symlink(outside.c_str(), ws.At(link).c_str()), 0);
    ASSERT_EQ(mkfifo(ws.At(pipe).c_str(), 0666), 0);
    Outcome run = ws.Run("pics\n");  // a pipe waited on would hold it here
    EXPECT_EQ(run.err, "") << link << " a link";
    EXPECT_EQ(ReadBytes(outside), "keep me") << link << " followed";
    auto tree = Snapshot(ws.work());
    // Both names must be free again for the next round's symlink and mkfifo to succeed.
    EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
    RemoveTree(ws.At("pics_lin"));
  }
  // Two photos in each of two rounds; the mirror is removed in between, so the second starts from
  // nothing.
  EXPECT_EQ(Started().size(), 4u);
}

}  // namespace
