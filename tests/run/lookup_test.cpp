// Where the run finds cwebp: libwebp/ in the working directory, libwebp/
// beside the program, then PATH.
#include "run_fixture.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;

std::string Cwebp() { return std::string("cwebp") + platform::kProgramSuffix; }

// libwebp/ beside the copy of the program in app/, as the run names it:
// from the program's own file, links resolved.
std::string BesideProgram(const Workspace& ws) {
  return platform::JoinPath(platform::FinalPath(ws.At("app")), "libwebp");
}

// The PATH variable of a run, its folders in the system's list form.
std::string PathList(const std::vector<std::string>& folders) {
  std::string list;
  for (size_t i = 0; i < folders.size(); ++i) {
    list += std::string(i == 0 ? "" : IsWindows() ? ";" : ":") + folders[i];
  }
  return "PATH=" + list;
}

TEST_F(RunTest, FindsTheEncoderInTheWorkingDirectoryThenBesideTheProgramThenOnPath) {
  // The first place, in that order, that holds an encoder is the one used.
  std::string program = ws.CopyProgram("app");
  std::string path = PathList({ws.At("tools")});
  struct Case {
    bool work, beside, on_path;
    std::string used;
  } cases[] = {
      {true, true, true, ws.At("libwebp/" + Cwebp())},
      {true, false, false, ws.At("libwebp/" + Cwebp())},
      {false, true, true, BesideProgram(ws) + platform::kSeparator + Cwebp()},
      {false, false, true, ws.At("tools/" + Cwebp())},
  };
  ws.File("pics/a.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    for (const char* folder : {"libwebp", "app/libwebp", "tools"}) RemoveTree(ws.At(folder));
    if (c.work) ws.InstallEncoder("", "libwebp");
    if (c.beside) ws.InstallEncoder("", "app/libwebp");
    if (c.on_path) ws.InstallEncoder("", "tools");
    size_t before = Started().size();
    Outcome run = ws.RunCopy(program, {"--wait", "pics"}, "", {path});
    EXPECT_EQ(BeforeResult(run), "");
    ASSERT_EQ(Started().size(), before + 1);
    EXPECT_EQ(Started().back().at(0), c.used);
  }
}

TEST_F(RunTest, SaysWhereItLookedWhenNoPlaceHoldsAnEncoder) {
  // Empty and relative PATH entries would name the working directory or a
  // folder in it, wherever the user stands: they are passed over.
  RemoveTree(ws.At("libwebp"));
  ws.InstallEncoder("", ".");
  ws.InstallEncoder("", "tools");
  std::string program = ws.CopyProgram("app");
  ws.File("pics/s/a.png");
  Outcome run = ws.RunCopy(program, {}, "pics\n", {PathList({"", ".", "tools", ""})});
  EXPECT_EQ(run.out, "input dirName:");
  EXPECT_THAT(
      LinesOf(run.err),
      ElementsAre(
          AllOf(StartsWith("webpmirror: no encoder found: '" + ws.At("libwebp/" + Cwebp()) + "': "),
                HasSubstr("; '" + BesideProgram(ws) + platform::kSeparator + Cwebp() + "': "),
                EndsWith("; no '" + Cwebp() + "' on PATH"))));
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()).count("pics_lin/pics/s"), 1u) << "the mirror folders are made";
}

}  // namespace
