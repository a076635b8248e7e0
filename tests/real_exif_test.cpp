// The real encoder's copies carry what their photos' EXIF and file time
// say of when and with what they were taken, and never where.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <libexif/exif-data.h>
#include <webp/demux.h>

#include "camera_exif.h"
#include "files.h"
#include "harness.h"
#include "photo_fixture.h"
#include "real_encoder.h"

namespace {

// The EXIF chunk of a WebP file as libwebp's demux reads it, or "" for
// none; false for a file that demux refuses, as browsers do.
bool ExifChunkOf(const std::string& webp, std::string* exif) {
  // WebPData only points at the string's bytes and the demuxer does not copy them, so webp has to
  // stay alive and unchanged until WebPDemuxDelete.
  WebPData data = {reinterpret_cast<const uint8_t*>(webp.data()), webp.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (demux == nullptr) return false;
  WebPChunkIterator chunk;
  exif->clear();
  // Chunks are numbered from 1. The iterator is released only after a successful get, and its
  // bytes are copied out before that, because they are not the caller's to keep. Without such a
  // chunk, exif stays cleared and the function still returns true.
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
    exif->assign(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return true;
}

TEST(RealEncoder, CopiesCarryTheirPhotosDatesAndCameraAndTimeButNotWhereTheyWereTaken) {
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  // 32 wide and 16 high: turned upright by a quarter, the copy is 16 wide, which is the pixel
  // width expected of its EXIF below. The red value x * 8 reaches 248 at most, so it fits a byte.
  const std::string jpeg = MakeJpeg(32, 16, [](int x, int) { return Rgb{x * 8, 40, 90}; });
  ws.File("pics/upright.jpg", WithExif(jpeg, CameraTiff()));  // Orientation 6: a picture
  ws.File("pics/s/plain.png", MakePng(8, 4, [](int, int) { return Rgb{9, 9, 9}; }));
  ws.File("pics/none.jpg", jpeg);
  for (const char* photo : {"pics/upright.jpg", "pics/s/plain.png", "pics/none.jpg"}) {
    SetModified(ws.At(photo), -3600);
  }
  // All cases share one workspace, so from the second on a run meets the copies of the one before.
  // Their EXIF must change with the options, which fails if an old copy is taken as good enough.
  struct Case {
    std::vector<std::string> options;
    bool exif, location;
  } cases[] = {{{}, true, false}, {{"--keep-location"}, true, true}, {{"--strip"}, false, false}};
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--wait", "pics"});
    Outcome run = ws.RunWith(args, "");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string exif;
    ASSERT_TRUE(ExifChunkOf(ReadBytes(ws.At("pics_lin/pics/upright.webp")), &exif));
    EXPECT_EQ(!exif.empty(), c.exif);
    if (c.exif) {
      EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2024:07:14 18:30:05");
      EXPECT_EQ(TagText(exif, EXIF_IFD_0, EXIF_TAG_MODEL), "Canon EOS R6");
      EXPECT_EQ(TagText(exif, EXIF_IFD_0, EXIF_TAG_ORIENTATION), "") << "it stands already";
      EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), "16") << "turned";
      EXPECT_EQ(!TagText(exif, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF).empty(), c.location);
    }
    for (const char* copy : {"pics_lin/pics/s/plain.webp", "pics_lin/pics/none.webp"}) {
      ASSERT_TRUE(ExifChunkOf(ReadBytes(ws.At(copy)), &exif)) << copy;
      EXPECT_EQ(exif, "") << copy << ": its photo has none";
    }
    for (const char* photo : {"upright", "s/plain", "none"}) {
      std::string copy = std::string("pics_lin/pics/") + photo + ".webp";
      // Among the three names only "s/plain" starts with an s, and it is the one PNG.
      std::string image = std::string("pics/") + photo + (photo[0] == 's' ? ".png" : ".jpg");
      EXPECT_EQ(platform::VersionOf(ws.At(copy)).modified,
                platform::VersionOf(ws.At(image)).modified)
          << copy << " has its photo's time";
    }
  }
}

}  // namespace
