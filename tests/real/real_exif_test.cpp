// The real encoder's copies carry what their photos' EXIF and file time
// say of when and with what they were taken, and never where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <libexif/exif-data.h>
#include <webp/demux.h>
#include <exiv2/exiv2.hpp>

#include "camera_exif.h"
#include "files.h"
#include "harness.h"
#include "photo_fixture.h"
#include "raw_fixture.h"
#include "real_encoder.h"

namespace {

// The EXIF chunk of a WebP file as libwebp's demux reads it, or "" for
// none; false for a file that demux refuses, as browsers do.
bool ExifChunkOf(const std::string& webp, std::string* exif) {
  WebPData data = {reinterpret_cast<const uint8_t*>(webp.data()), webp.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (demux == nullptr) return false;
  WebPChunkIterator chunk;
  exif->clear();
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
    exif->assign(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return true;
}

TEST(RealEncoder, CopiesCarryTheirPhotosDatesAndCameraAndTimeButNotWhereTheyWereTaken) {
  // A JPEG's APP1 (stored sideways: made through a picture), a PNG's eXIf
  // (handed to the encoder as it is) and an iPhone's HEIF portrait's Exif
  // item; the copy's size is the one shown.
  struct Photo {
    std::string name, bytes;
    const char *width, *height, *model, *taken;
  };
  std::vector<Photo> photos = {
      {"upright.jpg",
       WithExif(MakeJpeg(32, 16,
                         [](int x, int) {
                           return Rgb{x * 8, 40, 90};
                         }),
                CameraTiff()),
       "16", "32", "Canon EOS R6", "2024:07:14 18:30:05"},
      {"s/camera.png",
       MakePng(
           8, 4,
           [](int, int) {
             return Rgb{9, 9, 9};
           },
           "", false, CameraTiff()),
       "8", "4", "Canon EOS R6", "2024:07:14 18:30:05"},
      {"portrait.heic", ReadBytes("test-images/irot3-exif6.heic"), "48", "64", "iPhone 13 Pro",
       "2023:05:01 09:15:42"},
  };
  // The JPEG again, with 320 kB of header segments after its EXIF, past
  // the first read of a photo, and with bytes between two segments.
  const std::string camera = photos[0].bytes;
  photos.push_back({"long.jpg", AfterFirstSegment(camera, LongSegments(size_t{320} * 1024)), "16",
                    "32", "Canon EOS R6", "2024:07:14 18:30:05"});
  photos.push_back({"gap.jpg", AfterFirstSegment(camera, "junk"), "16", "32", "Canon EOS R6",
                    "2024:07:14 18:30:05"});
  // A raw, its EXIF read by LibRaw, turned by 6 as the JPEG is, and where
  // it was taken.
  DngShape dng;
  dng.colour = [](int, int) { return Rgb{90, 90, 90}; };
  dng.orientation = 6;
  dng.taken = "2024:07:14 18:30:05";
  dng.located = true;
  photos.push_back({"raw.dng", MakeDng(dng), "48", "64", "Raw One", "2024:07:14 18:30:05"});
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const Photo& photo : photos) ws.File("pics/" + photo.name, photo.bytes);
  const std::string plain = MakeJpeg(8, 8, [](int, int) { return Rgb{1, 2, 3}; });
  ws.File("pics/none.jpg", plain);
  // Its one entry, Make, points past the block's end: libexif loads
  // nothing of it.
  const std::string nothing_sound(
      "MM\0\x2a\0\0\0\x08\0\x01\x01\x0f\0\x02\0\0\0\x06\0\0\x0f\xa0\0\0\0\0", 26);
  ws.File("pics/broken.jpg", WithExif(plain, nothing_sound));
  const std::vector<std::string> names = {"upright.jpg", "s/camera.png", "portrait.heic",
                                          "long.jpg",    "gap.jpg",      "none.jpg",
                                          "broken.jpg",  "raw.dng"};
  for (const std::string& name : names) SetModified(ws.At("pics/" + name), -3600);
  auto copy_of = [](const std::string& name) {
    return "pics_lin/pics/" + name.substr(0, name.rfind('.')) + ".webp";
  };
  struct Case {
    std::vector<std::string> options;
    bool exif, location;
  } cases[] = {{{}, true, false}, {{"--keep-location"}, true, true}, {{"--strip"}, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "by default" : c.options[0]);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--wait", "pics"});
    Outcome run = ws.RunWith(args, "");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const Photo& photo : photos) {
      SCOPED_TRACE(photo.name);
      std::string exif;
      ASSERT_TRUE(ExifChunkOf(ReadBytes(ws.At(copy_of(photo.name))), &exif));
      EXPECT_EQ(!exif.empty(), c.exif);
      if (!c.exif) continue;
      EXPECT_EQ(TagText(exif, EXIF_IFD_0, EXIF_TAG_ORIENTATION), "") << "it stands already";
      EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), photo.width);
      EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), photo.height);
      EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), photo.taken);
      EXPECT_EQ(TagText(exif, EXIF_IFD_0, EXIF_TAG_MODEL), photo.model);
      EXPECT_EQ(!TagText(exif, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF).empty(), c.location);
    }
    for (const char* name : {"none.jpg", "broken.jpg"}) {
      std::string exif;
      ASSERT_TRUE(ExifChunkOf(ReadBytes(ws.At(copy_of(name))), &exif)) << name;
      EXPECT_EQ(exif, "") << name << ": its photo has none, or nothing sound";
    }
    for (const std::string& name : names) {
      EXPECT_EQ(platform::VersionOf(ws.At(copy_of(name))).modified,
                platform::VersionOf(ws.At("pics/" + name)).modified)
          << copy_of(name) << " has its photo's time";
    }
  }
}

TEST(RealEncoder, ACopyOfARawsPreviewInPlaceOfItCarriesItsDateAndCameraButNotWhereItWasTaken) {
  // A DNG that LibRaw cannot read at all (DNG 1.7's JPEG XL): its copy is
  // its preview, and its EXIF what its IFDs say, as every raw's.
  DngShape dng;
  dng.colour = [](int, int) { return Rgb{90, 90, 90}; };
  dng.orientation = 6;
  dng.taken = "2024:07:14 18:30:05";
  dng.located = true;
  dng.data = RawData::kJpegXl;
  dng.as_adobe_writes = true;
  dng.preview = MakeJpeg(32, 24, [](int, int) { return Rgb{90, 90, 90}; });
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  ws.File("pics/jxl.dng", MakeDng(dng));
  for (bool located : {false, true}) {
    SCOPED_TRACE(located ? "--keep-location" : "by default");
    std::vector<std::string> args = {"--wait", "pics"};
    if (located) args.insert(args.begin(), "--keep-location");
    Outcome run = ws.RunWith(args, "");
    EXPECT_EQ(run.exit_code, 1) << "named as a preview: " << run.err;
    std::string exif;
    ASSERT_TRUE(ExifChunkOf(ReadBytes(ws.At("pics_lin/pics/jxl.webp")), &exif));
    EXPECT_EQ(TagText(exif, EXIF_IFD_0, EXIF_TAG_ORIENTATION), "") << "it stands already";
    EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), "24");
    EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), "32");
    EXPECT_EQ(TagText(exif, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2024:07:14 18:30:05");
    EXPECT_EQ(TagText(exif, EXIF_IFD_0, EXIF_TAG_MODEL), "Raw One");
    EXPECT_EQ(!TagText(exif, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF).empty(), located);
  }
}

}  // namespace

namespace {

// What Exiv2 reads of a WebP file's XMP chunk, a key to its value as text:
// nothing for a file without one.
std::map<std::string, std::string> XmpOfCopy(const std::string& webp) {
  WebPData data = {reinterpret_cast<const uint8_t*>(webp.data()), webp.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  std::map<std::string, std::string> values;
  if (demux == nullptr) return {{"", "not a WebP file"}};
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, "XMP ", 1, &chunk)) {
    Exiv2::XmpData xmp;
    std::string packet(reinterpret_cast<const char*>(chunk.chunk.bytes), chunk.chunk.size);
    EXPECT_EQ(Exiv2::XmpParser::decode(xmp, packet), 0) << packet;
    for (const Exiv2::Xmpdatum& datum : xmp) values[datum.key()] = datum.toString();
    values["size"] = std::to_string(packet.size());
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  WebPDemuxDelete(demux);
  return values;
}

// A waited run on pics, with --keep-location where location says.
Outcome RunOnPics(const Workspace& ws, bool location) {
  std::vector<std::string> args = {"--wait", "pics"};
  if (location) args.insert(args.begin(), "--keep-location");
  return ws.RunWith(args, "");
}

TEST(RealEncoder, CopiesCarryWhatTheirPhotosXmpIptcAndSidecarsSayOfThemButNotWhere) {
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  // A JPEG through the encoder with its own XMP, and darktable's sidecar
  // over it; a PNG with its XMP in iTXt; a raw with Lightroom's sidecar,
  // its keywords, rating, city and Camera Raw's settings.
  const std::string plain = MakeJpeg(16, 8, [](int, int) { return Rgb{40, 90, 140}; });
  ws.File("pics/a.jpg", WithXmp(plain, XmpPacket("<xmp:Rating>1</xmp:Rating>"
                                                 "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>"
                                                 "Harbour</rdf:li></rdf:Alt></dc:title>")));
  ws.File("pics/a.jpg.xmp", XmpPacket("<xmp:Rating>5</xmp:Rating>"));
  ws.File("pics/p.png", MakePng(
                            4, 4,
                            [](int, int) {
                              return Rgb{9, 9, 9};
                            },
                            "", false, "", XmpPacket("<xmp:Label>Red</xmp:Label>")));
  DngShape dng;
  dng.colour = [](int, int) { return Rgb{90, 90, 90}; };
  ws.File("pics/IMG_1.dng", MakeDng(dng));
  ws.File(
      "pics/IMG_1.xmp",
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
      "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
      "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' xmp:Rating='4' "
      "photoshop:City='Bergen' crs:Exposure2012='+0.50'><dc:subject><rdf:Bag><rdf:li>fog</rdf:li>"
      "<rdf:li>boats</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>");
  // A HEIF photo's XMP item: rated 2, in Oslo.
  ws.File("pics/described.heic", ReadBytes("test-images/described.heic"));
  // Photoshop Elements' XMP with its history and IPTC, from exiv2's test data.
  const char* real = std::getenv("REAL_RAWS");
  if (real != nullptr)
    ws.File("pics/Reagan.jpg", ReadBytes(platform::JoinPath(real, "Reagan.jpg")));

  for (bool location : {false, true}) {
    SCOPED_TRACE(location ? "--keep-location" : "by default");
    Outcome run = RunOnPics(ws, location);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr(real != nullptr ? "5 images: 5 converted"
                                                              : "4 images: 4 converted"))
        << "no sidecar is a photo";
    auto a = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/a.webp")));
    EXPECT_EQ(a["Xmp.xmp.Rating"], "5") << "the sidecar's";
    EXPECT_EQ(a["Xmp.dc.title"], "lang=\"x-default\" Harbour");
    EXPECT_EQ(XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/p.webp")))["Xmp.xmp.Label"], "Red");
    auto raw = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/IMG_1.webp")));
    EXPECT_EQ(raw["Xmp.xmp.Rating"], "4");
    EXPECT_EQ(raw["Xmp.dc.subject"], "fog, boats");
    EXPECT_EQ(raw.count("Xmp.crs.Exposure2012"), 0u) << "no edit settings";
    EXPECT_EQ(raw.count("Xmp.photoshop.City"), location ? 1u : 0u);
    auto heif = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/described.webp")));
    EXPECT_EQ(heif["Xmp.xmp.Rating"], "2");
    EXPECT_EQ(heif.count("Xmp.photoshop.City"), location ? 1u : 0u);
    if (real == nullptr) continue;
    auto reagan = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/Reagan.webp")));
    EXPECT_EQ(reagan["Xmp.dc.title"], "lang=\"x-default\" 040621-N-6536T-062");
    EXPECT_THAT(reagan["Xmp.dc.subject"], ::testing::StartsWith("ronald reagan, reagan, cvn 76"));
    EXPECT_EQ(reagan["Xmp.photoshop.Credit"], "U.S Navy");
    EXPECT_EQ(reagan.count("Xmp.photoshop.City"), location ? 1u : 0u);
    EXPECT_EQ(reagan.count("Xmp.xmpMM.History"), 0u) << "no history";
    EXPECT_EQ(reagan.count("Xmp.xmpMM.DocumentID"), 0u) << "no identifiers";
    EXPECT_LT(std::stoi(reagan["size"]), 4096) << "kilobytes";
  }
  ASSERT_EQ(ws.RunWith({"--strip", "--wait", "pics"}, "").exit_code, 0);
  EXPECT_TRUE(XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/IMG_1.webp"))).empty()) << "--strip";
}

}  // namespace

namespace {

TEST(RealEncoder, CopiesOfExifToolsSamplesCarryTheirXmpIptcAndSidecarAsGalleriesReadThem) {
  // ExifTool's test images (Debian's source of it, their folder in
  // EXIFTOOL_IMAGES): MWG's test of XMP against IPTC that disagree, IPTC
  // alone as Photoshop wrote it, and a JPEG beside its Lightroom-named
  // sidecar XMP.xmp.
  const char* folder = std::getenv("EXIFTOOL_IMAGES");
  if (folder == nullptr) GTEST_SKIP() << "EXIFTOOL_IMAGES names no folder of ExifTool's images";
  Workspace ws;
  ws.InstallEncoder(RealCwebp());
  for (const char* name : {"MWG.jpg", "IPTC.jpg", "XMP.jpg", "XMP.xmp"}) {
    ws.File(std::string("pics/") + name, ReadBytes(platform::JoinPath(folder, name)));
  }
  for (bool location : {false, true}) {
    SCOPED_TRACE(location ? "--keep-location" : "by default");
    Outcome run = RunOnPics(ws, location);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto mwg = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/MWG.webp")));
    EXPECT_EQ(mwg["Xmp.dc.subject"], "RIGHT1of2-XMP-Keywords, RIGHT2of2-XMP-Keywords")
        << "the XMP's keywords, not the IPTC's";
    EXPECT_EQ(mwg["Xmp.xmp.Rating"], "3");
    EXPECT_EQ(mwg["Xmp.photoshop.City"], location ? "RIGHT-XMP-City" : "");
    auto iptc = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/IPTC.webp")));
    EXPECT_EQ(iptc["Xmp.dc.title"], "lang=\"x-default\" Test IPTC picture");  // ObjectName
    EXPECT_EQ(iptc["Xmp.dc.description"], "lang=\"x-default\" A witty caption");
    EXPECT_EQ(iptc["Xmp.dc.creator"], "Phil Harvey");  // By-line
    EXPECT_EQ(iptc["Xmp.photoshop.Credit"], "My Credit");
    EXPECT_EQ(iptc["Xmp.photoshop.City"], location ? "Kingston" : "");
    auto sidecar = XmpOfCopy(ReadBytes(ws.At("pics_lin/pics/XMP.webp")));
    EXPECT_EQ(sidecar["Xmp.xmp.Rating"], "1") << "the sidecar's";
    EXPECT_EQ(sidecar["Xmp.dc.subject"], "test1, &-&amp;-&");
    EXPECT_EQ(sidecar.count("Xmp.tiff.Make"), 0u) << "XMP's copy of EXIF";
  }
}

}  // namespace
