// Faults that file permissions make.
#include <sys/stat.h>

#include "run_fixture.h"

namespace {

TEST_F(RunTest, ReportsASubfolderThatCannotBeReadAndGoesOn) {
  ws.File("pics/a/1.png");
  ws.File("pics/b/2.png");
  ws.File("pics/c.png");
  chmod(ws.At("pics/a").c_str(), 0);
  ws.OpenToAll();
  Outcome run = ws.RunUnprivileged("pics\n");
  chmod(ws.At("pics/a").c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(Has(run.err, "cannot list folder '" + ws.At("pics/a") + "': Permission denied"))
      << run.err;
  EXPECT_EQ(Sorted(Started()), Sorted({Call("pics/b/2.png", "pics_lin/pics/b/2.webp"),
                                       Call("pics/c.png", "pics_lin/pics/c.webp")}));
}

TEST_F(RunTest, ConvertsNothingInAWorkingDirectoryItCannotWrite) {
  ws.File("pics/a.png");
  ws.OpenToAll();
  chmod(ws.work().c_str(), 0555);
  auto before = Snapshot(ws.work());
  Outcome run = ws.RunUnprivileged("pics\n");
  chmod(ws.work().c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(Has(run.err, "cannot write 'dirlist.txt': Permission denied")) << run.err;
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()), before);
}

}  // namespace
