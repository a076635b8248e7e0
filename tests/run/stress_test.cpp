// Many entries, and names made of every byte a name may hold.
#include <algorithm>
#include <cctype>
#include <random>
#include <set>

#include "run_fixture.h"

namespace {

// Names that differ only in case are one file on some file systems.
std::string Folded(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// A name made of a random stem and one of a few suffixes. The stem holds no
// "." and no line break, and no two stems of one folder are alike in any
// case: what the name converts to is known by construction.
struct RandomName {
  std::string stem, suffix;
  std::string name() const { return stem + suffix; }
};

RandomName MakeRandomName(std::mt19937& rng, std::set<std::string>* taken) {
  static const char* const suffixes[] = {".png", ".jpg", ".PNG", ".jpeg", "", ".b.png", ".gif"};
  std::uniform_int_distribution<int> length(1, 12), byte(1, 255), suffix(0, 6);
  for (;;) {
    RandomName name;
    for (int n = length(rng); n > 0; --n) {
      char c = static_cast<char>(byte(rng));
      if (c != '.' && c != '\r' && c != '\n') name.stem += c;
    }
    name.suffix = suffixes[suffix(rng)];
    if (!name.stem.empty() && NameAllowed(name.name()) && taken->insert(Folded(name.stem)).second)
      return name;
  }
}

TEST_F(RunTest, ConvertsRandomNamesExactlyAsTheRulesSay) {
  std::mt19937 rng(20261216);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable on purpose
  const std::string dir_name = "pics", mirror = "pics_lin/pics";
  std::set<std::string> taken;
  Calls expected;
  int notices = 0, paused = 0;
  for (int i = 0; i < 80; ++i) {
    RandomName file = MakeRandomName(rng, &taken);
    ws.File(dir_name + "/" + file.name());
    // At the top level every file goes to the encoder.
    expected.push_back(Call(dir_name + "/" + file.name(), mirror + "/" + file.stem + ".webp"));
  }
  for (int i = 0; i < 2; ++i) {
    std::string sub = MakeRandomName(rng, &taken).stem;
    ws.Folder(dir_name + "/" + sub);
    std::set<std::string> inside;
    bool near_miss = false;  // ".PNG" or ".jpeg": one notice for the subfolder
    for (int k = 0; k < 40; ++k) {
      RandomName file = MakeRandomName(rng, &inside);
      ws.File(dir_name + "/" + sub + "/" + file.name());
      near_miss = near_miss || file.suffix == ".PNG" || file.suffix == ".jpeg";
      // In a subfolder only names that end in exactly one ".png" or ".jpg".
      if (file.suffix != ".png" && file.suffix != ".jpg") continue;
      expected.push_back(Call(dir_name + "/" + sub + "/" + file.name(),
                              mirror + "/" + sub + "/" + file.stem + ".webp"));
      ++paused;
    }
    notices += near_miss;
  }
  // 100 ms after each subfolder start: from 2 s, the run says what it cost.
  notices += paused >= 20;
  // Names with a line break are left out, each with one report.
  int left_out = 0;
  for (const char* name : {"two\nlines.png", "cr\r.jpg"}) {
    if (!NameAllowed(name)) continue;
    ws.File(dir_name + "/" + name);
    ++left_out;
  }
  auto before = Snapshot(ws.work());

  Outcome run = ws.Run(dir_name + "\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Sorted(Started()), Sorted(expected));
  EXPECT_EQ(Lines(run.err), left_out + notices) << run.err;
  ExpectOnlyMirrorChanged(before, Snapshot(ws.work()), dir_name);
}

TEST_F(RunTest, StartsThousandsOfFilesOnceEachWithinTheBound) {
  std::set<std::string> images;
  for (int i = 0; i < 2000; ++i) images.insert("pics/" + std::to_string(i) + ".jpg");
  for (const char* sub : {"s1", "s2"}) {
    for (int i = 0; i < 20; ++i)
      images.insert(std::string("pics/") + sub + "/" + std::to_string(i) + ".png");
  }
  for (const std::string& image : images) ws.File(image);
  Outcome run = ws.Run("pics\n", {"FAKE_CWEBP_SLEEP_MS=5"});
  EXPECT_EQ(run.exit_code, 0);
  auto records = ws.Records();
  std::set<std::string> inputs;
  int zombies = 0;
  for (const EncoderRecord& record : records) {
    inputs.insert(record.args.at(3));
    zombies = std::max(zombies, record.zombies);
  }
  std::vector<std::string> missing;
  for (const std::string& image : images) {
    if (inputs.count(ws.At(image)) == 0) missing.push_back(image);
  }
  EXPECT_EQ(missing, std::vector<std::string>()) << run.err;
  EXPECT_EQ(records.size(), images.size()) << "a file started twice, or one of no image";
  EXPECT_LE(PeakOverlap(records), EncoderBound());
  // Ended encoders are reaped before the next start: they never pile up.
  // Only Linux counts them; the Windows build's encoder records 0, so there
  // this cannot fail.
  EXPECT_LE(zombies, EncoderBound());
}

}  // namespace
