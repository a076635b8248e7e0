// Many entries, and names made of every byte a name may hold.
#include <algorithm>
#include <cctype>
#include <random>
#include <set>

#include "batch.h"
#include "run_fixture.h"

namespace {

// Names that differ only in case are one file on some file systems.
std::string Folded(std::string name) {
  // The cast comes first: tolower is undefined for most negative values, which bytes from 128 up
  // are where char is signed.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::string RandomName(std::mt19937& rng) {
  static const char* const suffixes[] = {".png", ".jpg", ".PNG", ".jpeg", "", ".b.png", ".gif"};
  // Bytes start at 1, as a zero byte would end a path early. The range 0 to 6 must match the seven
  // suffixes above.
  std::uniform_int_distribution<int> length(1, 12), byte(1, 255), suffix(0, 6);
  for (;;) {
    std::string name;
    for (int n = length(rng); n > 0; --n) name += static_cast<char>(byte(rng));
    name += suffixes[suffix(rng)];
    if (NameAllowed(name)) return name;
  }
}

// Fresh names: none the same as another, in any case.
std::vector<std::string> RandomNames(std::mt19937& rng, int count, std::set<std::string>* taken) {
  std::vector<std::string> names;
  // A name whose folded form is in taken is dropped and drawn again. The caller can keep taken
  // between calls, so that a folder's files and subfolders do not collide.
  while (static_cast<int>(names.size()) < count) {
    std::string name = RandomName(rng);
    if (taken->insert(Folded(name)).second) names.push_back(name);
  }
  return names;
}

bool Listed(const std::string& name) {
  return name[0] != '.' && name.find_first_of("\r\n") == std::string::npos;
}

TEST_F(RunTest, ConvertsRandomNamesExactlyAsTheRulesSay) {
  std::mt19937 rng(20261216);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable on purpose
  std::set<std::string> taken;
  const std::string dirName = "pics";
  Calls expected;
  int leftOut = 0;
  for (const std::string& name : RandomNames(rng, 80, &taken)) {
    ws.File(dirName + "/" + name);
    // Up here a listed name counts whatever its suffix, .gif or none too; in the subfolders below
    // SuffixOf must also give .png or .jpg.
    if (Listed(name)) {
      expected.push_back(
          Call(dirName + "/" + name, dirName + "_lin/" + dirName + "/" + StemOf(name) + ".webp"));
    }
    // Counts the lines expected on standard error: a name with a line break in it adds one, but a
    // name with a leading dot adds none.
    leftOut += !Listed(name) && name[0] != '.';
  }
  for (const std::string& sub : RandomNames(rng, 2, &taken)) {
    ws.Folder(dirName + "/" + sub);
    bool subListed = Listed(sub);
    leftOut += !subListed && sub[0] != '.';
    std::set<std::string> inside;
    for (const std::string& name : RandomNames(rng, 40, &inside)) {
      ws.File(dirName + "/" + sub + "/" + name);
      // The file is made all the same, so a folder left out has contents that must not be
      // converted. The folder counts once, its files not at all.
      if (!subListed) continue;
      leftOut += !Listed(name) && name[0] != '.';
      if (Listed(name) && (SuffixOf(name) == ".png" || SuffixOf(name) == ".jpg")) {
        expected.push_back(
            Call(dirName + "/" + sub + "/" + name,
                 dirName + "_lin/" + dirName + "/" + sub + "/" + StemOf(name) + ".webp"));
      }
    }
  }
  auto before = Snapshot(ws.work());

  Outcome run = ws.Run(dirName + "\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Sorted(Started()), Sorted(expected));
  EXPECT_EQ(Lines(run.err), leftOut) << run.err;
  ExpectOnlyMirrorChanged(before, Snapshot(ws.work()), dirName);
}

TEST_F(RunTest, StartsThousandsOfFilesOnceEachWithinTheBound) {
  std::set<std::string> images;
  for (int i = 0; i < 2000; ++i) images.insert("pics/" + std::to_string(i) + ".jpg");
  for (const char* sub : {"s1", "s2"}) {
    for (int i = 0; i < 20; ++i)
      images.insert(std::string("pics/") + sub + "/" + std::to_string(i) + ".png");
  }
  for (const std::string& image : images) ws.File(image);
  // Without the 5 ms of work, encoders could end before the next one starts, and the overlap check
  // below would show little.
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
  // With none missing, each of the 2040 images (2000 and twice 20) has a record; an equal count
  // then leaves no room for a second start.
  EXPECT_EQ(missing, std::vector<std::string>()) << run.err;
  EXPECT_EQ(records.size(), images.size()) << "a file started twice, or one of no image";
  EXPECT_LE(PeakOverlap(records), EncoderBound());
  // Ended encoders are reaped before the next start: they never pile up.
  EXPECT_LE(zombies, EncoderBound());
}

}  // namespace
