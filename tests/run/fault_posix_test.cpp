// Faults that file permissions, links and signals make, and the processors
// a process is allowed.
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "fake_webp.h"
#include "files.h"
#include "finish.h"
#include "photo_fixture.h"
#include "run_fixture.h"

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

TEST_F(RunTest, RunsOneEncoderForEachProcessorItIsAllowedAsTasksetAllowsThem) {
  // The run inherits the test's affinity, as under taskset: with one or two
  // of the machine's processors it runs that many encoders at once.
  cpu_set_t machine;
  ASSERT_EQ(sched_getaffinity(0, sizeof machine, &machine), 0) << strerror(errno);
  std::vector<int> processors;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &machine)) processors.push_back(cpu);
  }
  for (int allowed = 1; allowed <= std::min(2, static_cast<int>(processors.size())); ++allowed) {
    SCOPED_TRACE(std::to_string(allowed) + " allowed");
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int i = 0; i < allowed; ++i) CPU_SET(processors[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0) << strerror(errno);
    // The first encoders work until that many have started (see run_test.cpp).
    int images = 2 * allowed + 1;
    for (int i = 0; i < images; ++i) ws.File("pics/" + std::to_string(i) + ".png");
    ws.Folder("held");
    Outcome run = ws.RunWith({"pics"}, "",
                             {"FAKE_CWEBP_HOLD=" + std::to_string(allowed) + ":" + ws.At("held")});
    sched_setaffinity(0, sizeof machine, &machine);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ws.Records().size(), static_cast<size_t>(images));
    EXPECT_EQ(PeakOverlap(ws.Records()), allowed) << "at most that many, and that many";
    ws.ForgetRecords();
    RemoveTree(ws.At("pics"));
    RemoveTree(ws.At("held"));
  }
}

TEST_F(RunTest, ReportsASubfolderThatCannotBeReadAndGoesOn) {
  ws.File("pics/a/1.png");
  ws.File("pics/b/2.png");
  ws.File("pics/c.png");
  chmod(ws.At("pics/a").c_str(), 0);
  ws.OpenToAll();
  Outcome run = ws.RunUnprivileged("pics\n");
  chmod(ws.At("pics/a").c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(run.err,
              HasSubstr("cannot list folder '" + ws.At("pics/a") + "': Permission denied"));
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
  EXPECT_THAT(run.err, HasSubstr("cannot write 'dirlist.txt': Permission denied"));
  EXPECT_EQ(Started(), Calls{});
  EXPECT_EQ(Snapshot(ws.work()), before);
}

TEST_F(RunTest, ReplacesAScratchNameThatIsALinkOrAPipe) {
  ws.File("pics/a.png");
  ws.File("pics/s/b.png");
  std::string outside = ws.At("../outside.txt");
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
    EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
    RemoveTree(ws.At("pics_lin"));
  }
  EXPECT_EQ(Started().size(), 4u);
}

TEST_F(RunTest, SaysItCannotReadAWorkingDirectoryThatWasDeleted) {
  Outcome run = ws.RunInDeletedFolder("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_THAT(LinesOf(run.err),
              ElementsAre(StartsWith("webpmirror: cannot read the working directory: ")));
  EXPECT_EQ(Started(), Calls{});
}

TEST_F(RunTest, DeleteGoesThroughNoLinkAndLeavesAFolderWhoseListingFailed) {
  ws.File("pics/a.png");
  ws.File("pics/s/b.png");
  // Outside the mirror, reached through links in it: a folder a mirror
  // folder links to, one a gone source's mirror folder links to, a file.
  ws.File("outside/s/stray.webp", "not the run's");
  ws.File("outside/gone/stray.webp", "not the run's");
  ws.File("outside/file.webp", "not the run's");
  ws.Folder("pics_lin/pics");
  ASSERT_EQ(symlink(ws.At("outside/s").c_str(), ws.At("pics_lin/pics/s").c_str()), 0);
  ASSERT_EQ(symlink(ws.At("outside/gone").c_str(), ws.At("pics_lin/pics/gone").c_str()), 0);
  ASSERT_EQ(symlink(ws.At("outside/file.webp").c_str(), ws.At("pics_lin/pics/link.webp").c_str()),
            0);
  auto before = Snapshot(ws.work());
  Outcome run = ws.RunWith({"--delete", "--wait", "pics"}, "");
  EXPECT_EQ(BeforeResult(run),
            "webpmirror: folder '" + ws.At("pics_lin/pics/s") + "' already exists\n");
  EXPECT_THAT(run.err, HasSubstr(", 0 deleted; "));
  auto after = Snapshot(ws.work());
  for (const auto& entry : before) EXPECT_EQ(after.count(entry.first), 1u) << entry.first;

  // An unreadable folder must not look empty: its copies stay.
  ws.File("pics/u/c.png");
  ws.File("pics_lin/pics/u/c.webp", "a copy");
  ws.File("pics_lin/pics/u/old.webp", "a copy");
  chmod(ws.At("pics/u").c_str(), 0);
  chmod(ws.At("pics_lin/pics/u").c_str(), 0777);  // the run could delete there
  ws.OpenToAll();
  run = ws.RunUnprivileged("", {"--delete", "--wait", "pics"});
  chmod(ws.At("pics/u").c_str(), 0755);
  EXPECT_THAT(run.err, HasSubstr("cannot list folder '" + ws.At("pics/u") + "'"));
  EXPECT_THAT(run.err, HasSubstr(", 0 deleted; "));
  EXPECT_THAT(run.err, Not(HasSubstr("delete '")));
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/u/old.webp")), "a copy");
}

TEST_F(RunTest, DeletesNothingAfterAnInterrupt) {
  // Every slot works, and one more image waits for one when the interrupt comes.
  int bound = EncoderBound();
  for (int i = 0; i <= bound; ++i) ws.File("pics/" + std::to_string(100 + i) + ".png");
  ws.File("pics_lin/pics/stray.webp", "a copy");
  ws.File("pics_lin/pics/gone/stray.webp", "a copy");
  auto every_slot_working = [&] {
    int made = 0;
    for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) {
      made += entry.regular && ReadBytes(ws.At("pics_lin/pics/" + entry.name)).empty();
    }
    return made == bound;
  };
  Outcome run = ws.RunInterrupted("", {"FAKE_CWEBP_SLEEP_MS=600000"}, every_slot_working, SIGINT,
                                  true, {"--delete", "pics"});
  EXPECT_EQ(run.exit_code, 128 + SIGINT);
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/stray.webp")), "a copy");
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/gone/stray.webp")), "a copy");
  EXPECT_THAT(run.err, Not(HasSubstr("deleted")));
}

TEST_F(RunTest, AnInterruptStopsTheEncodersAndKeepsNothingTheyLeft) {
  // Slow encoders fill every slot; the rest of the images wait for one.
  int bound = EncoderBound();
  int top_level = bound + 2;
  // Names that sort as their numbers do, which is the order of the starts.
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  for (int i = 0; i < top_level; ++i) ws.File(image(i));
  // The next one waits for a slot with a picture made of it, which holds
  // none (its encoder never starts).
  ws.File(image(bound),
          WithExif(MakeJpeg(8, 8, [](int, int) { return Rgb{}; }), OrientationTiff(6)));
  for (const char* name : {"x.png", "y.jpg", "z.png", "notes.txt"}) {
    ws.File(std::string("pics/s/") + name);
  }
  int not_started = top_level - bound + 3;
  ws.File("pics_lin/pics/100.webp", "earlier copy");  // never touched: its encoder writes beside it
  auto every_slot_working = [&] {
    int made = 0;
    for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) {
      made += entry.regular && ReadBytes(ws.At("pics_lin/pics/" + entry.name)).empty();
    }
    return made == bound;
  };
  for (auto [signal, to_group] : {std::pair{SIGINT, true}, std::pair{SIGTERM, false}}) {
    SCOPED_TRACE(strsignal(signal));
    Outcome run = ws.RunInterrupted("pics\n", {"FAKE_CWEBP_SLEEP_MS=600000"}, every_slot_working,
                                    signal, to_group);
    EXPECT_EQ(run.exit_code, 128 + signal) << "ended by the signal";
    std::vector<std::string> expected;
    expected.reserve(bound);
    for (int i = 0; i < bound; ++i) {
      expected.push_back("webpmirror: '" + ws.At(image(i)) + "' has no copy: interrupted");
    }
    std::vector<std::string> lines = LinesOf(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "webpmirror: interrupted: " + std::to_string(not_started) + " images not started");
    lines.pop_back();
    EXPECT_THAT(lines, UnorderedElementsAreArray(expected));
    auto tree = Snapshot(ws.work());
    EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
    // Written before the first start. The first run found a copy there
    // without a record, made otherwise: the copies are mixed. The second
    // found no mirror.
    EXPECT_EQ(tree["pics_lin/pics.webpmirror"],
              signal == SIGINT ? "quality 10\nexif without location\ncopies mixed\n"
                               : "quality 10\ncopies upright\nexif without location\ncopies "
                                 "described\ncopies dated\n");
    for (const auto& file : tree) {
      EXPECT_TRUE(file.second == "<folder>" || file.first.compare(0, 5, "pics/") == 0 ||
                  file.first.compare(0, 8, "libwebp/") == 0 ||
                  file.first == "pics_lin/pics.webpmirror" ||
                  (file.first == "pics_lin/pics/100.webp" && file.second == "earlier copy"))
          << file.first << " left";
    }
    EXPECT_EQ(tree.count("pics_lin/pics/s"), 0u) << "a mirror folder made after the interrupt";
    RemoveTree(ws.At("pics_lin"));
    if (HasFailure()) return;  // the next signal's run would fail as slowly
  }
  EXPECT_EQ(Started(), Calls{}) << "an encoder that worked to its end";
}

TEST_F(RunTest, AnInterruptKeepsTheCopiesFinishedBeforeItWholeAndLeavesNoPartFile) {
  // The first encoder ends at once and its copy is finished (moved to its
  // name, dated like its photo) while the others still work; then the
  // interrupt. A copy is at its name whole or not at all.
  int bound = EncoderBound();
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  for (int i = 0; i <= bound; ++i) {
    ws.File(image(i));
    SetModified(ws.At(image(i)), -7200);
  }
  ws.File("quick");
  // The copy first: a listing taken as the quick one's part became it
  // would count that part among the working ones.
  auto finished_and_working = [&] {
    if (!platform::VersionOf(ws.At("pics_lin/pics/100.webp")).exists) return false;
    int parts = 0;
    for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) parts += IsPartName(entry.name);
    return parts == bound;
  };
  Outcome run = ws.RunInterrupted(
      "", {"FAKE_CWEBP_SLEEP_MS=600000", "FAKE_CWEBP_REMOVE=100.png=" + ws.At("quick")},
      finished_and_working, SIGINT, true, {"pics"});
  EXPECT_EQ(run.exit_code, 128 + SIGINT);
  auto tree = Snapshot(ws.work());
  EXPECT_EQ(tree["pics_lin/pics/100.webp"], FakeWebp(ws.At(image(0))));
  EXPECT_EQ(platform::VersionOf(ws.At("pics_lin/pics/100.webp")).modified,
            platform::VersionOf(ws.At(image(0))).modified);
  for (int i = 1; i <= bound; ++i) {
    EXPECT_THAT(run.err, HasSubstr("'" + ws.At(image(i)) + "' has no copy: interrupted"));
  }
  for (const auto& file : tree) {
    EXPECT_TRUE(file.second == "<folder>" || file.first.compare(0, 5, "pics/") == 0 ||
                file.first.compare(0, 8, "libwebp/") == 0 ||
                file.first == "pics_lin/pics/100.webp" || file.first == "pics_lin/pics.webpmirror")
        << file.first << " left";
  }
}

// The part files in folder, as encoders name them.
int PartFilesIn(const std::string& folder) {
  int made = 0;
  for (const DirEntry& entry : ListAll(folder)) made += IsPartName(entry.name);
  return made;
}

TEST_F(RunTest, AnUpdateAfterAFirstRunThatNeverEndedConvertsExactlyTheImagesWithoutACopy) {
  // The first run finishes one copy, works on the next ones, and is ended
  // by Ctrl+C, or killed with its encoders. Its record was written before
  // its first copy: the update keeps that copy, converts every other
  // image, and deletes the part files the killed encoders left.
  int bound = EncoderBound(), images = bound + 3;
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  auto output = [](int i) { return "pics_lin/pics/" + std::to_string(100 + i) + ".webp"; };
  for (int i = 0; i < images; ++i) ws.File(image(i));
  auto parts = [&] { return PartFilesIn(ws.At("pics_lin/pics")); };
  for (int signal : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    ws.File("quick");
    // The copy the run before finished would say this one's is.
    RemoveTree(ws.At(output(0)));
    // The copy first: a listing taken as the quick one's part became it
    // would count that part among the working ones.
    auto finished_and_working = [&] {
      return platform::VersionOf(ws.At(output(0))).exists && parts() == bound;
    };
    Outcome run = ws.RunInterrupted(
        "", {"FAKE_CWEBP_SLEEP_MS=600000", "FAKE_CWEBP_REMOVE=100.png=" + ws.At("quick")},
        finished_and_working, signal, true, {"pics"});
    ASSERT_EQ(run.exit_code, 128 + signal);
    EXPECT_EQ(parts(), signal == SIGKILL ? bound : 0) << "a killed run's parts stay";
    ws.ForgetRecords();

    run = ws.RunWith({"--update", "--wait", "pics"}, "");
    EXPECT_EQ(BeforeResult(run), "") << "no image converted again";
    Calls expected;
    for (int i = 1; i < images; ++i) expected.push_back(Call(image(i), output(i)));
    EXPECT_EQ(Sorted(Started()), expected);
    EXPECT_EQ(parts(), 0);
    ws.ForgetRecords();
    RemoveTree(ws.At("pics_lin"));
    if (HasFailure()) return;
  }
}

TEST_F(RunTest, LooksForPartFilesOnlyWhereTheRecordSaysTheRunBeforeDidNotEnd) {
  // A run that ended left no part file: the rerun reads no mirror folder
  // for them, and one put there stays. A rerun killed with its encoders
  // leaves its own, and says so in the record it wrote before its first
  // copy: the update after it deletes them all.
  int bound = EncoderBound();
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  for (int i = 0; i < bound; ++i) ws.File(image(i));
  auto parts = [&] { return PartFilesIn(ws.At("pics_lin/pics")); };
  ws.RunWith({"--wait", "pics"}, "");
  ws.File("pics_lin/pics/.100.webp.999999.1.part");
  ws.RunWith({"--update", "--wait", "pics"}, "");
  EXPECT_EQ(parts(), 1) << "looked for after a run that ended";
  for (int i = 0; i < bound; ++i) SetModified(ws.At(image(i)), 24 * 3600);
  ws.ForgetRecords();
  Outcome run =
      ws.RunInterrupted("", {"FAKE_CWEBP_SLEEP_MS=600000"}, [&] { return parts() == bound + 1; },
                        SIGKILL, true, {"--update", "pics"});
  ASSERT_EQ(run.exit_code, 128 + SIGKILL);
  run = ws.RunWith({"--update", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(parts(), 0);
}

TEST_F(RunTest, DeleteTakesTheMirrorFolderOfAGoneFolderWithThePartFilesOfEndedRuns) {
  // A killed run left a part file in the mirror folder of pics/s, since
  // deleted; one of a live run, held, stays and so does its folder, without
  // a word: a later run takes it.
  ws.File("pics/a.png");
  ws.File("pics_lin/pics/s/b.webp", FakeWebp("earlier"));
  ws.File("pics_lin/pics/s/.b.webp.999999.1.part");
  platform::HeldFile live;
  std::string error;
  ASSERT_NE(platform::MakeFolders(ws.At("pics_lin/pics/t"), &error), platform::MakeResult::kFailed);
  ASSERT_TRUE(live.Make(ws.At("pics_lin/pics/t/.c.webp.999998.1.part"), &error)) << error;
  Outcome run = ws.RunWith({"--update", "--delete", "--wait", "pics"}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(platform::StatusOf(ws.At("pics_lin/pics/s")).read);
  EXPECT_TRUE(platform::VersionOf(live.path()).exists);
  EXPECT_THAT(run.err, Not(HasSubstr("folder '" + ws.At("pics_lin/pics/t") + "'")));
  EXPECT_THAT(run.err, Not(HasSubstr(ws.At("pics_lin/pics/s") + "': ")));
}

TEST_F(RunTest, StartsALaterImagesEncoderIntoItsOutputOnlyOnceTheEarlierCopyIsAtItsName) {
  // s/a.jpg and s/a.png have one output, a.webp. On a disk that takes 300
  // ms to flush each copy (the shim), a.jpg's copy is finished while the
  // run goes on to a.png: a.png's encoder must start only after that flush
  // and rename, at least 300 ms after a.jpg's encoder ended, or a.jpg's
  // rename could come after a.png's and leave the earlier image's copy.
  ws.File("pics/s/a.jpg", "the first image");
  ws.File("pics/s/a.png", "image");
  const std::vector<std::string> env = {"LD_PRELOAD=" + BuildFolder() + "/libslow_sync_shim.so",
                                        "SLOW_SYNC_MS=300"};
  Outcome run = ws.RunWith({"--wait", "pics"}, "", env);
  auto records = ws.Records();
  ASSERT_EQ(records.size(), 2u) << run.err;
  auto encode_of = [&records](const std::string& image) {
    for (const EncoderRecord& record : records) {
      if (record.args.at(3).size() >= image.size() &&
          record.args.at(3).compare(record.args.at(3).size() - image.size(), image.size(), image) ==
              0) {
        return record;
      }
    }
    return EncoderRecord{};
  };
  const EncoderRecord earlier = encode_of("a.jpg"), later = encode_of("a.png");
  EXPECT_GE(later.start - earlier.end, 0.3) << "a.png's encoder started during a.jpg's flush";
  EXPECT_EQ(Snapshot(ws.work())["pics_lin/pics/s/a.webp"], FakeWebp(ws.At("pics/s/a.png")));
}

TEST_F(RunTest, StartsNoEncoderOfAPictureWhileEveryEncoderSlotIsBusy) {
  // Slow encoders of plain images take every slot; the photos after them
  // stored turned get their pictures made meanwhile, as many as the bound
  // (pictures and encoders together at most twice it), and no encoder.
  int bound = EncoderBound();
  for (int i = 0; i < bound; ++i) ws.File("pics/a" + std::to_string(100 + i) + ".png");
  const std::string turned =
      WithExif(MakeJpeg(8, 8, [](int, int) { return Rgb{}; }), OrientationTiff(6));
  for (int i = 0; i < 2 * bound; ++i) ws.File("pics/b" + std::to_string(100 + i) + ".jpg", turned);
  auto working = [&] {
    int started = 0;
    for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) {
      started += entry.regular && ReadBytes(ws.At("pics_lin/pics/" + entry.name)).empty();
    }
    return started == bound;
  };
  Outcome run =
      ws.RunInterrupted("pics\n", {"FAKE_CWEBP_SLEEP_MS=600000"}, working, SIGTERM, false);
  EXPECT_EQ(run.exit_code, 128 + SIGTERM);
  EXPECT_THAT(run.err,
              HasSubstr("interrupted: " + std::to_string(2 * bound) + " images not started"));
  for (const EncoderRecord& record : ws.Records()) {
    EXPECT_THAT(record.args, Not(Contains("-s"))) << "an encoder of a picture started";
  }
}

TEST_F(RunTest, AnUpdateAfterAnInterruptConvertsExactlyTheImagesLeftWithoutAWholeCopy) {
  // An earlier run converted every image; then the first bound + 2 changed.
  // An update is interrupted with every slot working on them, and run again.
  int bound = EncoderBound(), images = bound + 4, changed = bound + 2;
  auto image = [](int i) { return "pics/" + std::to_string(100 + i) + ".png"; };
  auto output = [](int i) { return "pics_lin/pics/" + std::to_string(100 + i) + ".webp"; };
  for (int i = 0; i < images; ++i) {
    ws.File(image(i));
    ws.File(output(i), FakeWebp("earlier"));
    SetModified(ws.At(image(i)), i < changed ? 60 : 0);
    SetModified(ws.At(output(i)), 30);
  }
  // The encoders write beside the copies: a hidden part file each.
  auto parts = [&] {
    int made = 0;
    for (const DirEntry& entry : ListAll(ws.At("pics_lin/pics"))) {
      made += entry.name[0] == '.' && entry.name.size() > 5 &&
              entry.name.compare(entry.name.size() - 5, 5, ".part") == 0;
    }
    return made;
  };
  auto every_slot_working = [&] { return parts() == bound; };
  // A mirror from before copies kept EXIF, which --strip goes on making so.
  Outcome run = ws.RunInterrupted("", {"FAKE_CWEBP_SLEEP_MS=600000"}, every_slot_working, SIGINT,
                                  true, {"--update", "--strip", "pics"});
  // The interrupted encoders end with nothing to record, what they began
  // is gone, and the copies they were to replace are as they were.
  ASSERT_EQ(Started(), Calls{});
  EXPECT_EQ(parts(), 0);
  for (int i = 0; i < images; ++i) EXPECT_EQ(ReadBytes(ws.At(output(i))), FakeWebp("earlier")) << i;
  std::vector<std::string> lines = {"webpmirror: interrupted: " + std::to_string(changed - bound) +
                                    " images not started"};
  for (int i = 0; i < bound; ++i) {
    lines.push_back("webpmirror: '" + ws.At(image(i)) + "' has no copy: interrupted");
  }
  EXPECT_THAT(LinesOf(run.err), UnorderedElementsAreArray(lines));

  run = ws.RunWith({"--update", "--strip", "--wait", "pics"}, "");
  EXPECT_EQ(BeforeResult(run), "");
  Calls expected;
  for (int i = 0; i < changed; ++i) expected.push_back(Call(image(i), output(i)));
  EXPECT_EQ(Sorted(Started()), expected);
  for (int i = changed; i < images; ++i) {
    EXPECT_EQ(ReadBytes(ws.At(output(i))), FakeWebp("earlier")) << output(i) << " replaced";
  }
}

TEST_F(RunTest, ConvertsNothingIntoAMirrorFolderThatLinksPutInTheSource) {
  // A mirror folder is refused when, links resolved, it is the source
  // folder or lies in it; the others are converted as ever.
  struct Case {
    const char* link;    // in the working directory
    const char* target;  // from the link's folder
    const char* mirror;  // refused
    std::set<std::string> outputs;
  };
  const std::set<std::string> all_but_s = {"pics_lin/pics/a.webp", "pics_lin/pics/b.webp",
                                           "pics_lin/pics/t/d.webp", "pics_lin/pics.webpmirror"};
  const Case cases[] = {
      {"pics_lin", ".", "pics_lin/pics", {}},     // the mirror root is the source
      {"pics_lin", "pics", "pics_lin/pics", {}},  // the whole mirror tree in it
      {"pics_lin/pics/s", "../../pics/s", "pics_lin/pics/s", all_but_s},    // its own source
      {"pics_lin/pics/s", "../../pics/t", "pics_lin/pics/s", all_but_s},    // another subfolder
      {"pics_lin/pics/s", "../../pics", "pics_lin/pics/s", all_but_s},      // the source folder
      {"pics_lin/pics/s", "../../pics/t/u", "pics_lin/pics/s", all_but_s},  // deeper in it
  };
  // A rerun looks only once a copy is to go there, and refuses it then.
  for (const char* mode : {"", "--update"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode) + " " + c.link + " -> " + c.target);
      ws.File("pics/a.png");
      ws.File("pics/b.webp", "quality 95");
      ws.File("pics/s/c.png");
      ws.File("pics/s/c.webp", "quality 95");
      ws.File("pics/t/d.png");
      ws.File("pics/t/u/e.png");
      ws.File("pics/t/u/e.webp", "quality 95");
      if (const char* slash = strrchr(c.link, '/')) ws.Folder(std::string(c.link, slash));
      ASSERT_EQ(symlink(c.target, ws.At(c.link).c_str()), 0);
      auto before = Snapshot(ws.At("pics"));
      Outcome run = *mode ? ws.RunWith({mode, "pics"}, "") : ws.Run("pics\n");
      // A mirror without a record: the update says first that it makes
      // every copy.
      if (*mode && run.err.rfind("webpmirror: converting every image", 0) == 0) {
        run.err.erase(0, run.err.find('\n') + 1);
      }
      EXPECT_EQ(run.err, "webpmirror: folder '" + ws.At(c.mirror) + "' is the source folder '" +
                             ws.At("pics") + "' or inside it: nothing is converted into it\n");
      EXPECT_EQ(Snapshot(ws.At("pics")), before);
      std::set<std::string> outputs;
      for (const auto& file : Snapshot(ws.work())) {
        if (file.first.compare(0, 9, "pics_lin/") == 0 && file.second != "<folder>" &&
            file.second != "<other>") {
          outputs.insert(file.first);
        }
      }
      EXPECT_EQ(outputs, c.outputs);
      RemoveTree(ws.At("pics_lin"));
      RemoveTree(ws.At("pics"));
    }
}

}  // namespace
