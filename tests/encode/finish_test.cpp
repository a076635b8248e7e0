/*
 * Tests the last steps of making a copy: the name of the part file it is first written under, and
 * the metadata put into the encoded image. Names are made by PartPath and recognised by
 * IsPartName, so the two must agree. Metadata is checked by reading the result back with libwebp's
 * own demuxer.
 */
#include "finish.h"

#include <gtest/gtest.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <utility>

#include "files.h"
#include "processes.h"

namespace {

TEST(Finish, APartFileIsAHiddenNameBesideItsCopyThatNoOtherFileHas) {
  const std::string folder = platform::JoinPath("m", "s");
  const std::string pid = std::to_string(platform::ProcessId());
  EXPECT_EQ(PartPath(platform::JoinPath(folder, "a.webp"), 7),
            platform::JoinPath(folder, ".a.webp." + pid + ".7.part"));
  // A name of 250 bytes of two-byte characters: cut to a whole one.
  std::string long_name;
  for (int i = 0; i < 125; ++i) long_name += "\xc3\xa9";
  // The name's 250 bytes, the two dots, the process id and .1.part come to 260 or more, over the
  // 255 checked below, so the name has to be cut.
  std::string part = PartPath(platform::JoinPath(folder, long_name), 1);
  std::string part_name = part.substr(folder.size() + 1);
  EXPECT_LE(part_name.size(), 255u);
  // The dot and the first two-byte character, still whole.
  EXPECT_EQ(part_name.compare(0, 3, ".\xc3\xa9"), 0);
  EXPECT_TRUE(IsPartName(part_name));
  // A part name needs the leading dot, a name after it, two numbers and .part at the very end:
  // ..12.3.part has no name, and .a.webp.12.part only one number.
  struct Case {
    const char* name;
    bool part;
  } cases[] = {
      {".a.webp.12.3.part", true}, {".a.12.3.part", true}, {"a.webp.12.3.part", false},
      {".a.webp.12.part", false},  {"..12.3.part", false}, {".a.webp.x.3.part", false},
      {".a.webp.12.3", false},     {"a.webp", false},      {".a.webp.12.3.part.webp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPartName(c.name), c.part) << c.name;
}

TEST(Finish, ExifAndXmpGoIntoAWebPFileThatLibwebpReadsWithTheirChunksAndHeader) {
  uint8_t rgb[4 * 4 * 3] = {};
  uint8_t* encoded = nullptr;
  // The stride of 12 is 4 pixels of 3 bytes.
  size_t size = WebPEncodeRGB(rgb, 4, 4, 12, 10, &encoded);
  ASSERT_GT(size, 0u);
  const std::string webp(reinterpret_cast<char*>(encoded), size);
  WebPFree(encoded);
  std::string error;
  // Given its length, as the zero bytes inside would otherwise end the string early.
  const std::string exif("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  std::string with = WithMetadata(webp, {exif, xmp}, &error);
  ASSERT_FALSE(with.empty()) << error;
  // Points into with, which has to stay unchanged until the demuxer is deleted.
  WebPData data = {reinterpret_cast<const uint8_t*>(with.data()), with.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  ASSERT_NE(demux, nullptr) << "the file as browsers read it";
  EXPECT_NE(WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG, 0u) << "VP8X says so";
  EXPECT_NE(WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & XMP_FLAG, 0u) << "VP8X says so";
  for (const auto& [fourcc, bytes] : {std::pair{"EXIF", exif}, std::pair{"XMP ", xmp}}) {
    WebPChunkIterator chunk;
    ASSERT_TRUE(WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) << fourcc;
    // Compared byte for byte: metadata must go in unaltered.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size),
              bytes);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH), 4u);
  WebPDemuxDelete(demux);
  // The header is in order and its length of 4 covers the word WEBP, but no image follows, so the
  // result is empty and error is set.
  EXPECT_EQ(WithMetadata(std::string("RIFF\4\0\0\0WEBP", 12), {exif, ""}, &error), "")
      << "not a WebP file libwebp reads";
  EXPECT_FALSE(error.empty());
}

}  // namespace
