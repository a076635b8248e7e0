// Runs the built program with the real cwebp on real images.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform.h"

namespace {

// A RIFF container starts with "RIFF", a four-byte size and then the form type at offset 8. The
// length test comes first: it refuses a bare 12-byte header, and it keeps compare(8, ...) from
// throwing on a shorter string.
bool IsWebp(const std::string& bytes) {
  return bytes.size() > 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WEBP") == 0;
}

// dwebp decodes the file: it is a WebP image, not only its header.
bool Decodes(const Workspace& ws, const std::string& webp) {
  // The picture is written beside the work folder rather than in it, so decoding adds no file to
  // the tree under test.
  return RunAndWaitAll({DWEBP, ws.At(webp), "-o", ws.At("../decoded.png")}, ws.work(), "")
             .exit_code == 0;
}

TEST(RealEncoder, ConvertsTheSampleImagesIntoTheMirrorTree) {
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  std::string sample = platform::JoinPath(SAMPLE_DIR, "photos");
  for (const char* name : {"sunset.png", "harbour.jpg", "trip/beach.png", "trip/hills.jpg"}) {
    ws.File(std::string("pics/") + name, ReadFile(sample + "/" + name));
  }
  ws.File("pics/trip/notes.txt", "not an image");

  Outcome run = ws.Run("pics\n");
  EXPECT_EQ(run.exit_code, 0);
  auto tree = Snapshot(ws.work());
  for (const char* webp : {"sunset", "harbour", "trip/beach", "trip/hills"}) {
    std::string path = std::string("pics_lin/pics/") + webp + ".webp";
    // tree[path] yields an empty string for a file that is not there, so a missing copy fails here
    // with its path instead of throwing.
    EXPECT_TRUE(IsWebp(tree[path])) << path;
    EXPECT_TRUE(Decodes(ws, path)) << path;
  }
  EXPECT_EQ(tree.count("pics_lin/pics/trip/notes.webp"), 0u);
}

TEST(RealEncoder, TypicalRun) {
  Workspace ws;
  ws.InstallEncoder(CWEBP);
  ws.File("pics/s/b.jpg", ReadFile(std::string(SAMPLE_DIR) + "/photos/harbour.jpg"));
  ws.File("pics/s/c.txt", "text");
  EXPECT_EQ(ws.Run("pics\n").exit_code, 0);
  auto tree = Snapshot(ws.work());
  EXPECT_TRUE(Decodes(ws, "pics_lin/pics/s/b.webp"));
  EXPECT_EQ(tree.count("pics_lin/pics/s/c.webp"), 0u);
  // The two counts add up to zero only if neither list file is left in the work folder.
  EXPECT_EQ(tree.count("dirlist.txt") + tree.count("filelist.txt"), 0u);
}

}  // namespace
