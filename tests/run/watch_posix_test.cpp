// --watch, with the system's real events: each test does its steps one
// after another, each once the one before it holds, and stops the watch as
// a service manager does, with SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>

#include "run_fixture.h"

namespace {

using Step = std::function<bool()>;

class WatchTest : public RunTest {
 protected:
  // Each test's first pass copies first.png alone: once its copy is there,
  // the first pass has listed its folder, and what changes after is the
  // watch's to convert.
  void SetUp() override {
    RunTest::SetUp();
    ws.File("pics/first.png");
  }

  // Runs --watch with args; once the last of steps holds, the run gets
  // SIGTERM. A step that does not hold within a minute fails the test.
  Outcome Watch(const std::vector<std::string>& args, const std::vector<Step>& steps,
                const std::vector<std::string>& env = {}) const {
    size_t done = 0;
    auto ready = [&] {
      while (done < steps.size() && steps[done]()) ++done;
      return done == steps.size();
    };
    std::vector<std::string> all = {"--watch"};
    all.insert(all.end(), args.begin(), args.end());
    Outcome run = ws.RunInterrupted("", env, ready, SIGTERM, false, all);
    EXPECT_EQ(done, steps.size()) << "the step that did not hold";
    return run;
  }

  static Step Do(const std::function<void()>& act) {
    return [act] {
      act();
      return true;
    };
  }
  Step Exists(const std::string& relative) const {
    return [this, relative] { return platform::VersionOf(ws.At(relative)).exists; };
  }
  Step Gone(const std::string& relative) const {
    return [this, relative] { return !platform::VersionOf(ws.At(relative)).exists; };
  }
  // The first pass has listed the folder: what changes from now on is the
  // watch's.
  Step Watching() const { return Exists("pics_lin/pics/first.webp"); }

  // The ended encoders of photos of that file name.
  std::vector<EncoderRecord> EncodesOf(const std::string& name) const {
    std::vector<EncoderRecord> encodes;
    for (const EncoderRecord& record : ws.Records()) {
      const std::string& input = record.args.at(record.args.size() - 3);
      if (input.size() >= name.size() + 1 &&
          input.compare(input.size() - name.size() - 1, std::string::npos, "/" + name) == 0) {
        encodes.push_back(record);
      }
    }
    return encodes;
  }
  Step Encoded(const std::string& name, size_t times) const {
    return [this, name, times] { return EncodesOf(name).size() == times; };
  }

  // The copies in the mirror folder's top level.
  size_t Copies() const {
    size_t copies = 0;
    for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) {
      const std::string& name = entry.name;
      copies += name[0] != '.' && name.size() > 5 && name.compare(name.size() - 5, 5, ".webp") == 0;
    }
    return copies;
  }

  // Runs the program with args in the work folder while a watch runs, and
  // waits for it alone (the harness's runs wait for every process the test
  // started, the watch too): its exit code and standard error.
  Outcome RunBeside(const std::vector<std::string>& args) const {
    const std::string program = Program("webpmirror"), err = ws.At("beside.err");
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, ws.work().c_str());
    Outcome outcome;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.err = ReadBytes(err);
    return outcome;
  }

  // The files in the mirror, below it, that are no copies: part files.
  std::vector<std::string> Parts() const {
    std::vector<std::string> parts;
    for (const auto& [path, bytes] : Snapshot(ws.At("pics_lin"))) {
      if (path.find(".part") != std::string::npos) parts.push_back(path);
    }
    return parts;
  }
};

TEST_F(WatchTest,
       ConvertsPhotosAsTheyArriveChangeAndAreRenamedAndDeletesCopiesAndFoldersWithDelete) {
  Outcome run = Watch(
      {"--delete", "pics"},
      {Watching(), Do([&] { ws.File("pics/a.png"); }), Exists("pics_lin/pics/a.webp"),
       Do([&] { WriteBytes(ws.At("pics/a.png"), "another picture"); }), Encoded("a.png", 2),
       Do([&] { EXPECT_EQ(rename(ws.At("pics/a.png").c_str(), ws.At("pics/b.png").c_str()), 0); }),
       Exists("pics_lin/pics/b.webp"), Gone("pics_lin/pics/a.webp"),
       Do([&] { EXPECT_EQ(remove(ws.At("pics/b.png").c_str()), 0); }), Gone("pics_lin/pics/b.webp"),
       Do([&] { ws.File("pics/s/c.png"); }), Exists("pics_lin/pics/s/c.webp"),
       Do([&] { RemoveTree(ws.At("pics/s")); }), Gone("pics_lin/pics/s")});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  EXPECT_EQ(EncodesOf("first.png").size(), 1u) << "the first pass's, and none again";
  EXPECT_EQ(EncodesOf("a.png").size(), 2u) << "once made, once changed";
  EXPECT_EQ(EncodesOf("b.png").size(), 1u);
  // a, a again, b and c; a's copy, b's, c's and the folder s.
  EXPECT_THAT(run.err, HasSubstr(": 4 copies made, 0 without a copy, 4 deleted\n"));
  EXPECT_THAT(Parts(), ElementsAreArray(std::vector<std::string>{}));
  EXPECT_FALSE(platform::VersionOf(ws.At("pics_lin/pics.watching")).exists) << "let go of";
}

TEST_F(WatchTest, ConvertsAPhotoWrittenInPartsOnlyOnceItsWriterClosesIt) {
  std::ofstream slow;
  double closed_at = 0;
  Outcome run =
      Watch({"pics"},
            {Watching(), Do([&] {
               slow.open(ws.At("pics/slow.png"), std::ios::binary);
               slow << "the first half" << std::flush;
             }),
             // A pass after the half was written, which looked at it.
             Do([&] { ws.File("pics/other.png"); }), Exists("pics_lin/pics/other.webp"), Do([&] {
               EXPECT_EQ(EncodesOf("slow.png").size(), 0u) << "none while it is written";
               EXPECT_FALSE(platform::VersionOf(ws.At("pics_lin/pics/slow.webp")).exists);
               slow << " and the rest";
               slow.close();
               closed_at = SharedClock();
             }),
             Exists("pics_lin/pics/slow.webp")});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  std::vector<EncoderRecord> encodes = EncodesOf("slow.png");
  ASSERT_EQ(encodes.size(), 1u) << "one copy, of the whole photo";
  EXPECT_GE(encodes[0].start, closed_at) << "started once the photo was closed";
}

TEST_F(WatchTest, WatchesEachNewFolderAtAnyDepthWithRAndATreeMovedInWhole) {
  Outcome run = Watch(
      {"-r", "pics"},
      {Watching(), Do([&] { ws.File("pics/a/b/c/x.png"); }), Exists("pics_lin/pics/a/b/c/x.webp"),
       Do([&] { ws.File("pics/a/b/c/d/y.png"); }), Exists("pics_lin/pics/a/b/c/d/y.webp"), Do([&] {
         ws.File("outside/t/u/z.png");
         EXPECT_EQ(rename(ws.At("outside/t").c_str(), ws.At("pics/t").c_str()), 0);
       }),
       Exists("pics_lin/pics/t/u/z.webp")});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  EXPECT_THAT(run.err, HasSubstr(": 3 copies made, 0 without a copy\n"));
}

TEST_F(WatchTest, ChangesDuringAnEncodeMakeOneMoreCopyAfterItNotSeveral) {
  // Each encoder works until two files are in held: the first one, until
  // the test puts the second there.
  ws.Folder("held");
  auto held = [&] { return ListAll(ws.At("held")).size(); };
  Outcome run = Watch(
      {"pics"},
      {Watching(), Do([&] { ws.File("pics/a.png", "one"); }), [&] { return held() == 1; }, Do([&] {
         for (const char* bytes : {"two", "three", "four"}) {
           WriteBytes(ws.At("pics/a.png"), bytes);
         }
         ws.File("held/go");
       }),
       Encoded("a.png", 2),
       // A later pass, after which nothing is left of a's changes.
       Do([&] { ws.File("pics/z.png"); }), Exists("pics_lin/pics/z.webp")},
      {"FAKE_CWEBP_HOLD=2:" + ws.At("held"), "FAKE_CWEBP_UNHELD=first.png"});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  EXPECT_EQ(EncodesOf("a.png").size(), 2u);
}

TEST_F(WatchTest, ConvertsABurstEachPhotoOnceAtThePaceOfJ) {
  const int photos = 300;
  Outcome run = Watch({"-j", "4", "pics"}, {Watching(), Do([&] {
                                              for (int i = 0; i < photos; ++i)
                                                ws.File("pics/" + std::to_string(i) + ".png");
                                            }),
                                            [&] { return Copies() == photos + 1; }});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  std::vector<EncoderRecord> records = ws.Records();
  EXPECT_EQ(records.size(), static_cast<size_t>(photos) + 1) << "each photo once, and first.png";
  EXPECT_LE(PeakOverlap(records), 4);
}

TEST_F(WatchTest, StopsItsEncodersOnSigtermLeavesNoPartAndALaterUpdateResumes) {
  ws.Folder("held");
  auto held = [&] { return ListAll(ws.At("held")).size(); };
  // The encoders never have enough files in held: they work until stopped.
  Outcome run = Watch({"-j", "3", "pics"},
                      {Watching(), Do([&] {
                         for (const char* name : {"a.png", "b.png", "c.png"}) {
                           ws.File(std::string("pics/") + name);
                         }
                       }),
                       [&] { return held() == 3; }},
                      {"FAKE_CWEBP_HOLD=100:" + ws.At("held"), "FAKE_CWEBP_UNHELD=first.png"});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  EXPECT_THAT(run.err, HasSubstr("' has no copy: interrupted\n"));
  EXPECT_THAT(run.err, HasSubstr(": 0 copies made, 3 without a copy\n"));
  EXPECT_THAT(Parts(), ElementsAreArray(std::vector<std::string>{}));
  EXPECT_FALSE(platform::VersionOf(ws.At("pics_lin/pics.watching")).exists);
  ws.ForgetRecords();
  Outcome resumed = ws.RunWith({"--update", "--wait", "pics"}, "");
  EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
  EXPECT_EQ(ws.Records().size(), 3u) << "the three stopped, not first.png";
  for (const char* copy : {"a.webp", "b.webp", "c.webp"}) {
    EXPECT_TRUE(platform::VersionOf(ws.At(std::string("pics_lin/pics/") + copy)).exists) << copy;
  }
}

TEST_F(WatchTest, ListsAFolderOnANetworkFileSystemEveryIntervalAndSaysSoOnce) {
  // The shim makes statfs say NFS for the folder: no events are trusted there.
  const std::vector<std::string> env = {"LD_PRELOAD=" + BuildFolder() + "/libnetwork_fs_shim.so",
                                        "NETWORK_FOLDER=" + ws.At("pics")};
  Outcome run =
      Watch({"--watch-interval", "1", "-r", "pics"},
            {Watching(), Do([&] { ws.File("pics/a.png"); }), Exists("pics_lin/pics/a.webp"),
             Do([&] { ws.File("pics/s/t/b.png"); }), Exists("pics_lin/pics/s/t/b.webp")},
            env);
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  const std::string said = "webpmirror: '" + ws.At("pics") +
                           "': it is on a network file system (nfs); looking at it every 1 s\n";
  EXPECT_THAT(run.err, HasSubstr(said));
  EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << "said once";
  EXPECT_EQ(EncodesOf("first.png").size(), 1u);
  EXPECT_EQ(EncodesOf("a.png").size(), 1u) << "held until it held still, then once";
}

TEST_F(WatchTest, ListsTheFolderEveryIntervalOnceTheSystemLostItsEvents) {
  // More events than the system queues for a watch, made while the watch
  // waits for an encoder: the queue overflows.
  const int most = std::stoi(ReadBytes("/proc/sys/fs/inotify/max_queued_events"));
  if (most > 100000) GTEST_SKIP() << "a queue of " << most << " events takes too many files";
  ws.Folder("held");
  ws.Folder("pics/flood");
  auto held = [&] { return ListAll(ws.At("held")).size(); };
  Outcome run =
      Watch({"--watch-interval", "1", "pics"},
            {Watching(), Do([&] { ws.File("pics/a.png"); }), [&] { return held() == 1; }, Do([&] {
               // Two events each: made, closed.
               for (int i = 0; i < most / 2 + 100; ++i) {
                 WriteBytes(ws.At("pics/flood/" + std::to_string(i) + ".txt"), "");
               }
               ws.File("held/go");
             }),
             Exists("pics_lin/pics/a.webp"), Do([&] { ws.File("pics/b.png"); }),
             Exists("pics_lin/pics/b.webp")},
            {"FAKE_CWEBP_HOLD=2:" + ws.At("held"), "FAKE_CWEBP_UNHELD=first.png"});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  const std::string said =
      "webpmirror: '" + ws.At("pics") +
      "': the system lost some of what changed there; looking at it every 1 s\n";
  EXPECT_THAT(run.err, HasSubstr(said));
  EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << "said once";
}

TEST_F(WatchTest, RefusesASecondWatchOfOneMirrorAndNamesTheProcessThatHoldsIt) {
  Outcome second;
  std::string holder;
  Outcome run = Watch({"pics"}, {Watching(), Do([&] {
                                   holder = ReadBytes(ws.At("pics_lin/pics.watching"));
                                   second = RunBeside({"--watch", "pics"});
                                 })});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  ASSERT_FALSE(holder.empty());
  holder.pop_back();  // its line's end
  EXPECT_EQ(second.err, "webpmirror: '" + ws.At("pics_lin/pics") +
                            "' is watched already, by process " + holder + " (" +
                            ws.At("pics_lin/pics.watching") + ")\n");
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(EncodesOf("first.png").size(), 1u) << "the second converted nothing";
}

TEST_F(WatchTest, SaysOnceThatAFolderVanishedAndWatchesItAgainOnceItIsBack) {
  Outcome run =
      Watch({"--watch-interval", "1", "pics"},
            {Watching(),
             Do([&] { EXPECT_EQ(rename(ws.At("pics").c_str(), ws.At("unplugged").c_str()), 0); }),
             Do([&] {
               EXPECT_EQ(rename(ws.At("unplugged").c_str(), ws.At("pics").c_str()), 0);
               ws.File("pics/new.png");
             }),
             Exists("pics_lin/pics/new.webp"), Do([&] { ws.File("pics/later.png"); }),
             Exists("pics_lin/pics/later.webp")});
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.err;
  const std::string gone =
      "webpmirror: '" + ws.At("pics") + "' is gone; looking for it every 1 s\n";
  const std::string back = "webpmirror: '" + ws.At("pics") + "' is back; watching it again\n";
  EXPECT_THAT(run.err, HasSubstr(gone));
  EXPECT_EQ(run.err.find(gone), run.err.rfind(gone));
  EXPECT_THAT(run.err, HasSubstr(back));
}

}  // namespace
