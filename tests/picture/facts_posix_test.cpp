#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "harness.h"
#include "picture.h"

namespace {

// The most this process has held at once, in kB.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// In a fresh process: 0 when the facts of a TIFF of 300 MB that is no raw
// cost less than 32 MB more than the process held before.
int PeakOfAScansFacts(const std::string& path) {
  const long before = PeakKilobytes();
  const PhotoFacts facts = FactsOf(path);
  const long grown = PeakKilobytes() - before;
  if (facts.format != PhotoFormat::kOther) {
    std::cerr << "taken for a photo of format " << static_cast<int>(facts.format) << '\n';
    return 1;
  }
  if (grown >= 32L * 1024) {
    std::cerr << "its facts took " << grown / 1024 << " MB\n";
    return 2;
  }
  return 0;
}

TEST(Facts, OfATiffThatIsNoRawComeFromItsFirstBytes) {
  Workspace ws;
  // A scan's header, its strip of pixels beyond what LibRaw is shown first;
  // the file is sparse, and costs no disk.
  std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
                     std::string("\0\x01\x04\0\x01\0\0\0\x40\0\0\0", 12) + std::string(4, '\0');
  ws.File("scan.tif", tiff);
  std::filesystem::resize_file(ws.At("scan.tif"), uintmax_t{300} << 20);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(PeakOfAScansFacts(ws.At("scan.tif"))), ::testing::ExitedWithCode(0), "");
}

}  // namespace
