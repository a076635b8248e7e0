// Reruns with --update: only the images without an up-to-date copy are
// converted.
#include "update.h"
#include "fake_webp.h"
#include "files.h"
#include "photo_fixture.h"
#include "raw_fixture.h"
#include "run_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Args = std::vector<std::string>;

// Modification times, in seconds from one moment: in a mirror from before
// copies were dated, an output is up to date when it is a whole WebP file
// not older than its image. Such a mirror's copies have no EXIF, which
// --strip goes on making so: its rule stays.
const int kImageTime = 0, kOlder = -60, kNewer = 60;

class UpdateTest : public RunTest {
 protected:
  // What an earlier run's encoder left: a whole WebP file.
  static std::string Whole() { return FakeWebp("earlier"); }
  void Image(const std::string& relative, int time = kImageTime) {
    ws.File(relative);
    SetModified(ws.At(relative), time);
  }
  // An earlier run's output: by default the whole copy it would have left.
  void Output(const std::string& relative, int time, const std::string& bytes = Whole()) {
    ws.File(relative, bytes);
    SetModified(ws.At(relative), time);
  }
};

TEST_F(UpdateTest, KeepsWholeCopiesNotOlderThanTheirImagesAndConvertsTheRest) {
  struct Case {
    const char* name;
    std::string bytes;
    int output_time;
    bool has_output;
    bool kept;
  } cases[] = {
      {"newer", Whole(), kNewer, true, true},
      {"equal", Whole(), kImageTime, true, true},
      {"older", Whole(), kOlder, true, false},
      {"empty", "", kNewer, true, false},
      {"short", Whole().substr(0, Whole().size() - 2), kNewer, true, false},
      {"notwebp", "an earlier run's notes", kNewer, true, false},
      {"missing", "", 0, false, false},
  };
  Calls expected;
  for (const Case& c : cases) {
    for (std::string folder : {"pics/", "pics/s/"}) {
      std::string image = folder + c.name + ".png";
      std::string output = "pics_lin/" + folder + c.name + ".webp";
      Image(image);
      if (c.has_output) Output(output, c.output_time, c.bytes);
      if (!c.kept) expected.push_back(Call(image, output));
    }
  }
  // An output that is a folder, whatever its time, is no copy: the encoder is
  // started and fails.
  Image("pics/s/folder.png");
  ws.Folder("pics_lin/pics/s/folder.webp");
  expected.push_back(Call("pics/s/folder.png", "pics_lin/pics/s/folder.webp"));

  Outcome run = ws.RunWith({"--update", "--strip", "--wait", "pics"}, "");
  EXPECT_EQ(Sorted(Started()), Sorted(expected));
  // The existing mirror folders are expected, and not reported: the one
  // problem is said, and said again at the end.
  std::string folder_problem = "webpmirror: '" + ws.At("pics/s/folder.png") + "' has no copy";
  EXPECT_THAT(LinesOf(BeforeResult(run)),
              ElementsAre(StartsWith(folder_problem),
                          "webpmirror: 1 problem in this run:", StartsWith(folder_problem)));
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/newer.webp")), Whole()) << "a kept copy is untouched";
}

TEST_F(UpdateTest, ConvertsImagesWithOneOutputTogetherWhenAnyIsNewer) {
  // p.jpg, p.old.jpg and p.png all have the output p.webp.
  const char* group[] = {"pics/p.jpg", "pics/p.old.jpg", "pics/p.png"};
  for (const char* image : group) Image(image);
  Output("pics_lin/pics/p.webp", kImageTime);
  Outcome run = ws.RunWith({"--update", "--strip", "--wait", "pics"}, "");
  EXPECT_EQ(Started(), Calls{}) << "not older than any of them";
  EXPECT_EQ(BeforeResult(run), "");

  SetModified(ws.At("pics/p.old.jpg"), kNewer);
  run = ws.RunWith({"--update", "--strip", "--wait", "pics"}, "");
  // As in a full run: each started in listing order, the later taking the output.
  Calls expected;
  for (const char* image : group) expected.push_back(Call(image, "pics_lin/pics/p.webp"));
  EXPECT_EQ(Started(), expected);
  auto lost = [&](const char* image, const char* later) {
    return "webpmirror: '" + ws.At(image) + "' has no copy: '" + ws.At(later) +
           "' has the same output '" + ws.At("pics_lin/pics/p.webp") + "'\n";
  };
  EXPECT_EQ(BeforeResult(run), WithProblemsRepeated(lost("pics/p.jpg", "pics/p.old.jpg") +
                                                    lost("pics/p.old.jpg", "pics/p.png")));
  EXPECT_EQ(ReadBytes(ws.At("pics_lin/pics/p.webp")), FakeWebp(ws.At("pics/p.png")));
}

TEST_F(UpdateTest, SidecarsAreNoPhotosAndASidecarAddedChangedOrRemovedConvertsItsPhotoAgain) {
  // darktable's a.jpg.xmp, Lightroom's b.xmp, one in another case below
  // the top, and one whose photo is gone. What they say keeps nothing, so
  // that the test encoder's copies are finished as they are.
  const std::string sidecar = XmpPacket("");
  for (const char* photo : {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg", "pics/s/d.jpg"}) {
    Image(photo);
  }
  for (const char* name : {"pics/a.jpg.xmp", "pics/b.xmp", "pics/s/d.XMP", "pics/gone.xmp"}) {
    ws.File(name, sidecar);
    SetModified(ws.At(name), kNewer);
  }
  const Args args = {"--update", "--wait", "pics"};
  Outcome run = ws.RunWith(args, "");
  EXPECT_EQ(Sorted(Started()), Sorted(Calls{Call("pics/a.jpg", "pics_lin/pics/a.webp"),
                                            Call("pics/b.jpg", "pics_lin/pics/b.webp"),
                                            Call("pics/c.jpg", "pics_lin/pics/c.webp"),
                                            Call("pics/s/d.jpg", "pics_lin/pics/s/d.webp")}))
      << "no sidecar converted";
  EXPECT_EQ(BeforeResult(run), "") << "nor named";
  EXPECT_THAT(run.err, HasSubstr(": 4 images: 4 converted, 0 kept, 0 without a copy"));

  ws.ForgetRecords();
  run = ws.RunWith(args, "");
  EXPECT_EQ(Started(), Calls{}) << "each copy as new as the later of its photo and sidecar";

  SetModified(ws.At("pics/b.xmp"), kNewer + 60);
  RemoveTree(ws.At("pics/s/d.XMP"));
  ws.File("pics/c.xmp", sidecar);
  SetModified(ws.At("pics/c.xmp"), kNewer);
  ws.ForgetRecords();
  run = ws.RunWith(args, "");
  EXPECT_EQ(Sorted(Started()), Sorted(Calls{Call("pics/b.jpg", "pics_lin/pics/b.webp"),
                                            Call("pics/c.jpg", "pics_lin/pics/c.webp"),
                                            Call("pics/s/d.jpg", "pics_lin/pics/s/d.webp")}))
      << "changed, added, removed";
  ws.ForgetRecords();
  run = ws.RunWith(args, "");
  EXPECT_EQ(Started(), Calls{});
}

TEST_F(UpdateTest, MinRatingGivesCopiesToPhotosRatedSoAndAnUpToDateRerunReadsNoneLeftOut) {
  // Rated 4 and 1 in their XMP, 5 by a sidecar, and not at all. --strip:
  // the test encoder's copies are finished as they are.
  auto rated = [](const std::string& rating) {
    return WithXmp(MakeJpeg(8, 8, [](int, int) { return Rgb{}; }),
                   XmpPacket("<xmp:Rating>" + rating + "</xmp:Rating>"));
  };
  ws.File("pics/a.jpg", rated("4"));
  ws.File("pics/b.jpg", rated("1"));
  ws.File("pics/c.jpg", MakeJpeg(8, 8, [](int, int) { return Rgb{}; }));
  ws.File("pics/c.xmp", XmpPacket("<xmp:Rating>5</xmp:Rating>"));
  ws.File("pics/s/d.jpg", MakeJpeg(8, 8, [](int, int) { return Rgb{}; }));
  for (const char* name :
       {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg", "pics/c.xmp", "pics/s/d.jpg"}) {
    SetModified(ws.At(name), kImageTime);
  }
  Outcome run = ws.RunWith({"--min-rating", "3", "--strip", "--wait", "pics"}, "");
  EXPECT_EQ(Sorted(Started()), Sorted(Calls{Call("pics/a.jpg", "pics_lin/pics/a.webp"),
                                            Call("pics/c.jpg", "pics_lin/pics/c.webp")}));
  EXPECT_THAT(run.err, HasSubstr(": 2 images: 2 converted, 0 kept, 0 without a copy, 2 left out "
                                 "by their rating;"));

  // b.jpg rated 5 now, at its old time: left out by what the record says,
  // unread. --update keeps the rating.
  ws.File("pics/b.jpg", rated("5"));
  SetModified(ws.At("pics/b.jpg"), kImageTime);
  ws.ForgetRecords();
  run = ws.RunWith({"--update", "--wait", "pics"}, "");
  EXPECT_EQ(Started(), Calls{});
  EXPECT_THAT(run.err, HasSubstr(": 2 images: 0 converted, 2 kept, 0 without a copy, 2 left out "
                                 "by their rating;"));

  // Another rating: every photo rated again, no copy made again for it;
  // with --delete the copy of one rated below goes.
  Outcome dry = ws.RunWith({"-n", "--update", "--min-rating", "5", "--delete", "pics"}, "");
  EXPECT_THAT(dry.out, HasSubstr("leave out '" + ws.At("pics/a.jpg") + "': rated below 5\n"));
  EXPECT_THAT(dry.out, HasSubstr("convert '" + ws.At("pics/b.jpg") + "'"));
  run = ws.RunWith({"--update", "--min-rating", "5", "--delete", "--wait", "pics"}, "");
  EXPECT_EQ(Started(), (Calls{Call("pics/b.jpg", "pics_lin/pics/b.webp")}));
  EXPECT_FALSE(platform::StatusOf(ws.At("pics_lin/pics/a.webp")).read) << "rated 4";
  EXPECT_TRUE(platform::StatusOf(ws.At("pics_lin/pics/c.webp")).read) << "kept: rated 5";
}

TEST_F(UpdateTest, MinRatingRatesARawPlusJpegByItsJpegElseByItsRaw) {
  auto jpeg = [](const std::string& rating) {
    const std::string plain = MakeJpeg(8, 8, [](int, int) { return Rgb{}; });
    return rating.empty() ? plain
                          : WithXmp(plain, XmpPacket("<xmp:Rating>" + rating + "</xmp:Rating>"));
  };
  auto raw = [](const std::string& rating) {
    DngShape dng;
    dng.colour = [](int, int) { return Rgb{90, 90, 90}; };
    if (!rating.empty()) dng.xmp = XmpPacket("<xmp:Rating>" + rating + "</xmp:Rating>");
    return MakeDng(dng);
  };
  ws.File("pics/IMG_1.JPG", jpeg(""));  // unrated: its raw's 4
  ws.File("pics/IMG_1.DNG", raw("4"));
  ws.File("pics/IMG_2.JPG", jpeg("1"));  // its own 1, whatever its raw's
  ws.File("pics/IMG_2.DNG", raw("5"));
  ws.File("pics/IMG_3.JPG", jpeg(""));  // neither rated
  ws.File("pics/IMG_3.DNG", raw(""));
  Outcome run = ws.RunWith({"--min-rating", "3", "--strip", "--wait", "pics"}, "");
  EXPECT_EQ(Started(), (Calls{Call("pics/IMG_1.JPG", "pics_lin/pics/IMG_1.webp")})) << run.err;
  EXPECT_THAT(run.err, HasSubstr(", 2 left out by their rating;"));
}

TEST_F(UpdateTest, AtThePromptStartsNoEncoderAndPausesNotForCopiesUpToDate) {
  // Fifty pauses after subfolder starts would take 5 s.
  const int images = 50;
  for (int i = 0; i < images; ++i) {
    Image("pics/s/" + std::to_string(i) + ".png");
    Output("pics_lin/pics/s/" + std::to_string(i) + ".webp", kNewer);
  }
  Image("pics/s/new.jpg");
  Outcome run = ws.RunWith({"--update", "--strip"}, "pics\n");
  EXPECT_EQ(run.out, "input dirName:");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Started(), (Calls{Call("pics/s/new.jpg", "pics_lin/pics/s/new.webp")}));
  EXPECT_LT(run.seconds, images * 0.1) << "paused after copies it kept";
}

TEST_F(UpdateTest, MakesTheQualityAskedForAndReconvertsOnlyWhenItChanges) {
  // The record beside the mirror says what its copies were made at, so
  // that --update makes new ones the same and keeps none made otherwise.
  Image("pics/a.png");
  Image("pics/s/b.jpg");
  const std::string record = "pics_lin/pics.webpmirror";
  auto calls = [&](const std::string& quality) {
    return Calls{Call("pics/a.png", "pics_lin/pics/a.webp", quality),
                 Call("pics/s/b.jpg", "pics_lin/pics/s/b.webp", quality)};
  };
  auto run = [&](const Args& args) {
    ws.ForgetRecords();
    return ws.RunWith(args, "");
  };
  struct Step {
    Args args;
    Calls started;
    std::string notice;    // the run's one line, if any
    std::string recorded;  // the record's bytes afterwards
  } steps[] = {
      {{"--quality", "50", "--wait", "pics"},
       calls("50"),
       "",
       "quality 50\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
       "ended\n"},
      {{"--update", "--wait", "pics"},
       {},
       "",
       "quality 50\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
       "ended\n"},
      {{"--update", "--quality=70", "--wait", "pics"},
       calls("70"),
       "webpmirror: converting every image of '" + ws.At("pics") +
           "' again: its copies were made at quality 50, this run makes 70\n",
       "quality 70\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
       "ended\n"},
      {{"--update", "--quality", "70", "--wait", "pics"},
       {},
       "",
       "quality 70\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
       "ended\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(step.args));
    Outcome outcome = run(step.args);
    EXPECT_EQ(Sorted(Started()), Sorted(step.started));
    EXPECT_EQ(BeforeResult(outcome), step.notice);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(ReadBytes(ws.At(record)), step.recorded);
  }
  // Not among the copies: the mirror holds the copies alone.
  EXPECT_THAT(ListAll(ws.At("pics_lin")), ::testing::SizeIs(2));

  // A touched image is made again at the recorded quality.
  SetModified(ws.At("pics/s/b.jpg"), 24 * 3600);
  run({"--update", "--wait", "pics"});
  EXPECT_EQ(Started(), (Calls{Call("pics/s/b.jpg", "pics_lin/pics/s/b.webp", "70")}));
  // A plain run makes 10, as it always has, and the record says so.
  run({"--wait", "pics"});
  EXPECT_EQ(Sorted(Started()), Sorted(calls("10")));
  EXPECT_EQ(ReadBytes(ws.At(record)),
            "quality 10\ncopies upright\nexif without location\ncopies described\ncopies "
            "dated\nrun ended\n");
}

TEST_F(UpdateTest, KeepsConvertingEveryPhotoOfAnAllPhotosMirrorAndDeletesNoneOfTheirCopies) {
  // A phone's folder: its own names, in a subfolder.
  for (const char* name : {"IMG_0001.HEIC", "IMG_0002.JPG", "c.jpeg", "e.png"}) {
    Image(std::string("pics/DCIM/") + name);
  }
  Image("pics/DCIM/notes.txt");
  const std::string record = "pics_lin/pics.webpmirror";
  auto call = [&](const std::string& name) {
    return Call("pics/DCIM/" + name,
                "pics_lin/pics/DCIM/" + name.substr(0, name.find('.')) + ".webp");
  };
  const Calls every = {call("IMG_0001.HEIC"), call("IMG_0002.JPG"), call("c.jpeg"), call("e.png")};
  auto run = [&](const Args& args) {
    ws.ForgetRecords();
    return ws.RunWith(args, "");
  };
  // The count and the dry run see what the run converts.
  Outcome dry = run({"-n", "-a", "pics"});
  for (const char* name : {"IMG_0001.HEIC", "IMG_0002.JPG", "c.jpeg", "e.png"}) {
    EXPECT_THAT(dry.out, HasSubstr(name));
  }
  EXPECT_THAT(dry.out, Not(HasSubstr("notes.txt")));
  Outcome first = run({"-a", "--wait", "pics"});
  EXPECT_EQ(Sorted(Started()), Sorted(every));
  EXPECT_EQ(BeforeResult(first), "") << "no image is left out by name";
  EXPECT_EQ(ReadBytes(ws.At(record)),
            "quality 10\ncopies upright\nall photos\nexif without location\ncopies "
            "described\ncopies dated\nrun ended\n");
  // Without -a, --update keeps the record's choice: nothing is out of date,
  // and none of those copies is a stray.
  run({"--update", "--delete", "--wait", "pics"});
  EXPECT_EQ(Started(), Calls{});
  EXPECT_THAT(ListAll(ws.At("pics_lin/pics/DCIM")), ::testing::SizeIs(4));
  SetModified(ws.At("pics/DCIM/IMG_0001.HEIC"), 24 * 3600);
  run({"--update", "--wait", "pics"});
  EXPECT_EQ(Started(), Calls{call("IMG_0001.HEIC")});
  // A plain run goes back to .png and .jpg, and says what it leaves out.
  Outcome plain = run({"--wait", "pics"});
  EXPECT_EQ(Started(), Calls{call("e.png")});
  EXPECT_THAT(BeforeResult(plain), HasSubstr("--all-photos"));
  EXPECT_EQ(ReadBytes(ws.At(record)),
            "quality 10\ncopies upright\nexif without location\ncopies described\ncopies "
            "dated\nrun ended\n");
}

TEST_F(UpdateTest, ConvertsAgainOnceThePhotosThatNeedAPictureInAMirrorFromBeforeUprightCopies) {
  // Copies made before the record said "copies upright" show turned
  // photos turned, and other colours as sRGB: only those are made again.
  std::string plain = MakeJpeg(16, 8, [](int x, int) { return Rgb{x * 16, 0, 0}; });
  std::map<std::string, std::string> photos = {
      {"pics/plain.jpg", plain},
      {"pics/turned.jpg", WithExif(plain, OrientationTiff(8))},
      {"pics/s/turned.jpg", WithExif(plain, OrientationTiff(3, false))},
      {"pics/s/wide.jpg", WithProfile(plain, LinearProfile())},
      {"pics/s/broad.png", MakePng(
                               4, 4,
                               [](int, int) {
                                 return Rgb{9, 9, 9};
                               },
                               LinearProfile())},
      {"pics/s/a.png", "image"}};
  std::vector<std::string> wide_png = Call("pics/s/broad.png", "pics_lin/pics/s/broad.webp");
  wide_png.insert(wide_png.begin() + 3, {"-metadata", "icc"});
  const Calls again = Sorted({Call("pics/s/turned.jpg", "pics_lin/pics/s/turned.webp"),
                              Call("pics/s/wide.jpg", "pics_lin/pics/s/wide.webp"), wide_png,
                              Call("pics/turned.jpg", "pics_lin/pics/turned.webp")});
  const std::string record = "pics_lin/pics.webpmirror";
  for (const char* earlier : {"", "quality 10\n"}) {
    SCOPED_TRACE(*earlier ? "a record of quality 10" : "no record");
    RemoveTree(ws.At("pics_lin"));
    for (const auto& [path, bytes] : photos) {
      ws.File(path, bytes);
      SetModified(ws.At(path), kImageTime);
      std::string copy = "pics_lin/" + path.substr(0, path.rfind('.')) + ".webp";
      Output(copy, kNewer);
    }
    if (*earlier) ws.File(record, earlier);
    ws.ForgetRecords();
    Outcome first = ws.RunWith({"--update", "--strip", "--wait", "pics"}, "");
    EXPECT_EQ(BeforeResult(first), "");
    Calls started = Started();
    // Their encoders are fed pictures, told their size: compare the images
    // they stand for.
    for (auto& call : started) {
      for (const auto& [path, bytes] : photos) {
        const std::string copy = ws.At("pics_lin/" + path.substr(0, path.rfind('.')) + ".webp");
        if (call.size() == 10 && call[3] == "-s" && call[7] == copy) {
          call = {call[0], call[1], call[2], ws.At(path), "-o", copy};
        }
      }
    }
    EXPECT_EQ(Sorted(started), again);
    EXPECT_EQ(ReadBytes(ws.At(record)), "quality 10\ncopies upright\nexif stripped\nrun ended\n")
        << "it kept copies from before they were dated";
    ws.ForgetRecords();
    ws.RunWith({"--update", "--strip", "--wait", "pics"}, "");
    EXPECT_EQ(Started(), Calls{}) << "converted again a second time";
  }
}

TEST_F(UpdateTest, EndsAWaitedRunWithWhatBecameOfEachImageAndTheBytesOfThoseWithACopy) {
  // Half converted: a.png and s/b.png have whole copies newer than them,
  // c.png and s/d.jpg none; the encoder of s/e.png fails, and s/F.PNG is
  // left out by name. Each image is 1,750 bytes.
  const std::string image(1750, 'i');
  for (const char* name : {"pics/a.png", "pics/c.png", "pics/s/b.png", "pics/s/d.jpg",
                           "pics/s/e.png", "pics/s/F.PNG"}) {
    ws.File(name, image);
    SetModified(ws.At(name), kImageTime);
  }
  Output("pics_lin/pics/a.webp", kNewer);
  Output("pics_lin/pics/s/b.webp", kNewer);
  Outcome run =
      ws.RunWith({"--update", "--strip", "--wait", "pics"}, "", {"FAKE_CWEBP_FAIL=e.png"});
  EXPECT_EQ(Started().size(), 3u);
  // Four images with a copy, 7,000 bytes in SI units, into two kept copies
  // and the two that the test encoder wrote.
  size_t copies = 2 * Whole().size() + FakeWebp(ws.At("pics/c.png")).size() +
                  FakeWebp(ws.At("pics/s/d.jpg")).size();
  // The share to a tenth of a percent, rounded: in sevenths, never a tie.
  std::string share = std::to_string((copies * 1000 + 3500) / 7000);
  if (share.size() < 2) share.insert(0, "0");
  share.insert(share.size() - 1, ".");
  share += "%";
  EXPECT_EQ(ResultOf(run.err),
            "webpmirror: 5 images: 2 converted, 2 kept, 1 without a copy, 1 left out by name; "
            "7.0 kB into " +
                std::to_string(copies) + " B (" + share + ")");
  EXPECT_EQ(run.exit_code, 1);
}

}  // namespace

TEST_F(UpdateTest, KeepsTheRecordedMaxSizeAndRemakesEveryCopyAtAnother) {
  // PNGs of 96 x 64, which the encoder reads itself and resizes: the longer
  // side to the size asked, the other in proportion (64 * 48 / 96 = 32).
  for (const char* name : {"pics/a.png", "pics/s/b.png"}) {
    ws.File(name, MakePng(96, 64, [](int, int) { return Rgb{}; }));
    SetModified(ws.At(name), kImageTime);
  }
  const std::string record = "pics_lin/pics.webpmirror";
  auto calls = [&](const std::vector<std::string>& resize) {
    Calls made;
    for (const auto& [input, output] : {std::pair{"pics/a.png", "pics_lin/pics/a.webp"},
                                        {"pics/s/b.png", "pics_lin/pics/s/b.webp"}}) {
      std::vector<std::string> call = Call(input, output);
      call.insert(call.end() - 2, resize.begin(), resize.end());
      made.push_back(call);
    }
    return Sorted(made);
  };
  auto run = [&](const Args& args) {
    ws.ForgetRecords();
    return ws.RunWith(args, "");
  };
  const std::string again = "webpmirror: converting every image of '" + ws.At("pics") + "' again: ";
  struct Step {
    Args args;
    Calls started;
    std::string notice;
    std::string recorded;
  } steps[] = {
      {{"--max-size", "48", "--wait", "pics"},
       calls({"-resize", "48", "32"}),
       "",
       "quality 10\ncopies upright\nmax size 48\nexif without location\ncopies described\ncopies "
       "dated\nrun ended\n"},
      {{"--update", "--wait", "pics"},
       {},
       "",
       "quality 10\ncopies upright\nmax size 48\nexif without location\ncopies described\ncopies "
       "dated\nrun ended\n"},
      {{"--update", "--max-size=32", "--wait", "pics"},
       calls({"-resize", "32", "21"}),
       again + "its copies are at most 48 pixels a side, this run makes them at most 32 pixels a "
               "side\n",
       "quality 10\ncopies upright\nmax size 32\nexif without location\ncopies described\ncopies "
       "dated\nrun ended\n"},
      // A plain run makes them their photos' size, as it always has.
      {{"--wait", "pics"},
       calls({}),
       "webpmirror: folder '" + ws.At("pics_lin/pics/s") + "' already exists\n",
       "quality 10\ncopies upright\nexif without location\ncopies described\ncopies dated\nrun "
       "ended\n"},
      // And that is what a record from before the option means.
      {{"--update", "--max-size", "200", "--wait", "pics"},
       calls({}),
       again + "its copies are full size, this run makes them at most 200 pixels a side\n",
       "quality 10\ncopies upright\nmax size 200\nexif without location\ncopies described\ncopies "
       "dated\nrun ended\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(step.args));
    Outcome outcome = run(step.args);
    EXPECT_EQ(Sorted(Started()), step.started);
    EXPECT_EQ(BeforeResult(outcome), step.notice);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(ReadBytes(ws.At(record)), step.recorded);
  }
  // The dry run says what the run would.
  Outcome dry = run({"-n", "--update", "--max-size", "16", "pics"});
  EXPECT_THAT(dry.err, HasSubstr(again + "its copies are at most 200 pixels a side, this run makes "
                                         "them at most 16 pixels a side\n"));
  EXPECT_EQ(Started(), Calls{});
}

TEST(MirrorCopies, JudgesACopyOnceForTheImagesThatMakeItByTheLastWhenDatedElseByTheNewest) {
  // a.jpg and a.png make one copy, a.webp: the last in the listing wins,
  // its encoder writing last. Dated copies have its time; undated ones are
  // whole and no older than the newest of them.
  Workspace ws;
  ws.File("m/a.webp", FakeWebp("a"));
  // Cut short, long enough to be a WebP file: only reading would tell.
  ws.File("m/b.webp", "RIFF" + RiffSize(1000) + "WEBPVP8L cut short");
  for (const char* copy : {"m/a.webp", "m/b.webp"}) SetModified(ws.At(copy), 100);
  const int64_t at = platform::VersionOf(ws.At("m/a.webp")).modified;
  const int64_t unit_second = 1000000000 / platform::kTimeUnitNanoseconds;
  struct Case {
    const char* what;
    bool dated;
    int64_t jpg, png;  // the images' times, noted in this order
    bool kept;
  } cases[] = {
      {"dated, the last has its time", true, at + unit_second, at, true},
      {"dated, only an earlier one has", true, at, at - unit_second, false},
      {"undated, the newest is not newer", false, at - unit_second, at, true},
      {"undated, one is newer", false, at + unit_second, at - unit_second, false},
  };
  for (const Case& c : cases) {
    VolumeSystems systems;
    MirrorCopies copies(ws.At("m"), c.dated, &systems);
    // Kept to the nanosecond, as the copies' own.
    copies.Note("a.webp", c.jpg, "ext4");
    copies.Note("a.webp", c.png, "ext4");
    copies.Note("b.webp", at, "ext4");
    uint64_t kept_bytes = 0;
    EXPECT_EQ(copies.Keeps("a.webp", &kept_bytes), c.kept) << c.what;
    EXPECT_EQ(copies.Keeps("a.webp", &kept_bytes), c.kept) << c.what << ", again";
    EXPECT_EQ(kept_bytes, c.kept ? FakeWebp("a").size() : 0u) << c.what << ": counted once";
    EXPECT_EQ(copies.Keeps("b.webp", &kept_bytes), c.dated) << "a dated copy is not read";
    EXPECT_FALSE(copies.Keeps("c.webp", &kept_bytes)) << "no image makes it";
  }
}
