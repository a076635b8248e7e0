/*
 * Checks which EXIF tags a photo's copy carries, and that damaged EXIF costs no more than it must.
 * CopyExif takes a photo's block, a choice about the location and the copy's size, and returns a
 * new TIFF block, or an empty string when there is nothing to give. KeepsTag is asked directly for
 * the rule on single tags, and ExifOfCamera builds a block from a raw's camera facts, which then
 * goes through CopyExif like any other. Broken blocks are put together byte by byte with Tiff, so
 * offsets in the tables must agree with its layout.
 */
#include "exif_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include "camera_exif.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

TEST(ExifCopy, KeepsWhenWithWhatAndHowAPhotoWasTakenNeverWhereUnlessAsked) {
  // What a copy keeps, as the photo's owner would want it shared: the
  // location only when asked, never what turns it again (it stands as
  // shown), its thumbnail, the maker's own block, serial numbers, the
  // owner's name or XMP; its size is the copy's.
  const std::string photo = AsPhotoExif(CameraTiff());
  // One row for each tag in the fixture, with whether it survives without the location and with
  // it. The two columns differ only in the GPS rows.
  struct Case {
    const char* tag_name;
    int ifd;
    uint16_t tag;
    bool kept, kept_with_location;
  } cases[] = {
      {"Make", EXIF_IFD_0, EXIF_TAG_MAKE, true, true},
      {"Model", EXIF_IFD_0, EXIF_TAG_MODEL, true, true},
      {"DateTime", EXIF_IFD_0, EXIF_TAG_DATE_TIME, true, true},
      {"DateTimeOriginal", EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, true, true},
      {"DateTimeDigitized", EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED, true, true},
      {"OffsetTimeOriginal", EXIF_IFD_EXIF, EXIF_TAG_OFFSET_TIME_ORIGINAL, true, true},
      {"SubSecTimeOriginal", EXIF_IFD_EXIF, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, true, true},
      {"ExposureTime", EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, true, true},
      {"FNumber", EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, true, true},
      {"ISO", EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, true, true},
      {"FocalLength", EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, true, true},
      {"Flash", EXIF_IFD_EXIF, EXIF_TAG_FLASH, true, true},
      {"LensMake", EXIF_IFD_EXIF, EXIF_TAG_LENS_MAKE, true, true},
      {"LensModel", EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, true, true},
      {"PixelXDimension", EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, true, true},
      {"PixelYDimension", EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, true, true},
      {"GPSLatitude", EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE, false, true},
      {"GPSLatitudeRef", EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, false, true},
      {"Orientation", EXIF_IFD_0, EXIF_TAG_ORIENTATION, false, false},
      {"XMP", EXIF_IFD_0, EXIF_TAG_XML_PACKET, false, false},
      {"MakerNote", EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE, false, false},
      {"BodySerialNumber", EXIF_IFD_EXIF, EXIF_TAG_BODY_SERIAL_NUMBER, false, false},
      {"LensSerialNumber", EXIF_IFD_EXIF, EXIF_TAG_LENS_SERIAL_NUMBER, false, false},
      {"CameraOwnerName", EXIF_IFD_EXIF, EXIF_TAG_CAMERA_OWNER_NAME, false, false},
      {"the thumbnail's Compression", EXIF_IFD_1, EXIF_TAG_COMPRESSION, false, false},
      {"the thumbnail", EXIF_IFD_1, 0x0201, false, false},
  };
  // A tag added to the fixture needs a row here. Without this check, a row expecting a tag to be
  // dropped would pass on a photo that never had it.
  ASSERT_EQ(TagsOf(photo).size(), std::size(cases)) << "the photo has every tag of the table";
  const std::string copy = CopyExif(photo, ExifChoice::kWithoutLocation, Size{40, 30});
  const std::string located = CopyExif(photo, ExifChoice::kWithLocation, Size{40, 30});
  // The length is given so that the zero byte is compared too; as a plain C string the text would
  // end before it.
  ASSERT_EQ(copy.compare(0, 4, "II*\0", 4), 0) << "TIFF from its byte order on";
  for (const Case& c : cases) {
    // The directory is part of the key, because the same tag number can mean different things in
    // different IFDs.
    TagAt tag{c.ifd, c.tag};
    EXPECT_EQ(TagsOf(copy).count(tag), c.kept ? 1u : 0u) << c.tag_name;
    EXPECT_EQ(TagsOf(located).count(tag), c.kept_with_location ? 1u : 0u) << c.tag_name;
  }
  // These are the size handed to CopyExif, not the photo's own.
  EXPECT_EQ(TagText(copy, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), "40");
  EXPECT_EQ(TagText(copy, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), "30");
  EXPECT_EQ(TagText(copy, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2024:07:14 18:30:05");
  EXPECT_EQ(TagText(copy, EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL), "RF50mm F1.8 STM");
  // Searching the raw bytes also finds text left behind in the block with no tag pointing at it,
  // which the tag lists above cannot show.
  EXPECT_EQ(copy.find("Ann Example"), std::string::npos);
  EXPECT_EQ(copy.find("012345678901"), std::string::npos);
  EXPECT_EQ(CopyExif(photo, ExifChoice::kNone, Size{40, 30}), "");
}

// A TIFF block of little-endian IFD0 entries (tag, type, count, value) and
// the offset of the next IFD.
std::string Tiff(const std::vector<std::array<uint32_t, 4>>& entries, uint32_t next = 0) {
  // The length is explicit because the text holds zero bytes. The last four bytes are the offset
  // of IFD0, 8, right after this header.
  std::string tiff("II*\0\x08\0\0\0", 8);
  // Appends the lowest byte first, as "II" promises: 26 in four bytes is 1A 00 00 00.
  auto put = [&tiff](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) tiff += static_cast<char>(value >> (8 * i));
  };
  // The layout fixes where data after the directory begins: 8 for the header, 2 for the count, 12
  // an entry and 4 for the next offset, so 26 after one entry and 38 after two. An entry's value
  // field has four bytes, so a longer text such as "Canon" with its zero is stored past the
  // directory and the field holds its offset.
  put(static_cast<uint32_t>(entries.size()), 2);
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
    put(entry[3], 4);
  }
  put(next, 4);
  return tiff;
}

// When no tag can be read the result is an empty string, not a block holding only the copy's size.
TEST(ExifCopy, APhotoWhoseExifCannotBeReadGetsNoneAndNothingBreaks) {
  // Make "Canon": ASCII (2), 6 bytes at offset 26, past IFD0's one entry.
  const std::string sound = Tiff({{EXIF_TAG_MAKE, 2, 6, 26}}) + std::string("Canon\0", 6);
  ASSERT_THAT(TagsOf(CopyExif(AsPhotoExif(sound), ExifChoice::kWithoutLocation, {4, 3})),
              Contains(TagAt{EXIF_IFD_0, EXIF_TAG_MAKE}))
      << "the sound block, to show that each case below breaks it alone";
  // Each row spoils one thing. The cut at 20 bytes falls inside the only entry, which runs from
  // byte 10 to byte 21, and so loses half of its offset.
  struct Case {
    const char* what;
    std::string exif;
  } cases[] = {
      {"no EXIF", ""},
      {"a header alone", AsPhotoExif("")},
      {"not TIFF", AsPhotoExif("not a TIFF header at all")},
      {"an offset out of the block", AsPhotoExif(Tiff({{EXIF_TAG_MAKE, 2, 6, 4000}}))},
      {"a count of a billion", AsPhotoExif(Tiff({{EXIF_TAG_MAKE, 2, 1000000000, 26}}) + "Canon")},
      {"cut short", AsPhotoExif(sound.substr(0, 20))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyExif(c.exif, ExifChoice::kWithoutLocation, {4, 3}), "") << c.what;
  }
  // libexif reads an IFD that links to itself once, and goes no deeper.
  const std::string loop =
      AsPhotoExif(Tiff({{EXIF_TAG_EXIF_IFD_POINTER, 4, 1, 8}, {EXIF_TAG_MAKE, 2, 6, 38}}) +
                  std::string("Canon\0", 6));
  // The pointer's value, 8, is the offset of IFD0 itself, which makes the loop. Make must still
  // come through; its text is at 38 because there are two entries.
  EXPECT_EQ(
      TagText(CopyExif(loop, ExifChoice::kWithoutLocation, {4, 3}), EXIF_IFD_0, EXIF_TAG_MAKE),
      "Canon");
}

TEST(ExifCopy, KeepsWhatLibexifReadsSoundlyOfABrokenBlockAndDropsOnlyWhatIsBroken) {
  // Make "Canon" past IFD0's entries; beside it a Model whose offset or
  // count runs past the block's end, which libexif skips, or an IFD1 whose
  // thumbnail is 0 bytes long (Photoshop 7, a Canon PowerShot S30), for
  // which libexif calls the whole block corrupt.
  const std::string canon("Canon\0", 6);
  // In the last row IFD0 links to 32, which is 26 plus the 6 bytes of "Canon". The second Tiff
  // drops its own 8 byte header to serve as IFD1 there, and its 30 bytes end at 62, the
  // thumbnail's offset. Adding an entry to either directory moves all of these numbers.
  struct Case {
    const char* what;
    std::string tiff;
  } cases[] = {
      {"an offset past the end",
       Tiff({{EXIF_TAG_MAKE, 2, 6, 38}, {EXIF_TAG_MODEL, 2, 12, 4000}}) + canon},
      {"a count past the end",
       Tiff({{EXIF_TAG_MAKE, 2, 6, 38}, {EXIF_TAG_MODEL, 2, 0x40000000, 38}}) + canon},
      {"a thumbnail of 0 bytes", Tiff({{EXIF_TAG_MAKE, 2, 6, 26}}, 32) + canon +
                                     Tiff({{EXIF_TAG_JPEG_INTERCHANGE_FORMAT, 4, 1, 62},
                                           {EXIF_TAG_JPEG_INTERCHANGE_FORMAT_LENGTH, 4, 1, 0}})
                                         .substr(8)},
  };
  for (const Case& c : cases) {
    std::string copy = CopyExif(AsPhotoExif(c.tiff), ExifChoice::kWithoutLocation, {4, 3});
    EXPECT_EQ(TagText(copy, EXIF_IFD_0, EXIF_TAG_MAKE), "Canon") << c.what;
    // The broken entry must be left out altogether, not copied with an empty or shortened text.
    EXPECT_THAT(TagsOf(copy), Not(Contains(TagAt{EXIF_IFD_0, EXIF_TAG_MODEL}))) << c.what;
    // None of these blocks has an EXIF IFD, so the size tags are made new for the copy and not
    // merely updated.
    EXPECT_EQ(TagText(copy, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), "4") << c.what;
  }
}

// The part decides along with the number: 0x0001 is kept in the interoperability IFD, but in the
// GPS IFD, where it is the latitude's reference, only when the location is asked for. IFD1
// describes the thumbnail, so even Make is dropped there.
TEST(ExifCopy, KeepsTagsByWhereTheyAreAndWhatTheySay) {
  EXPECT_TRUE(KeepsTag(ExifPart::kIfd0, EXIF_TAG_MAKE, ExifChoice::kWithoutLocation));
  EXPECT_TRUE(KeepsTag(ExifPart::kInteroperability, 0x0001, ExifChoice::kWithoutLocation));
  EXPECT_FALSE(KeepsTag(ExifPart::kGps, 0x0001, ExifChoice::kWithoutLocation));
  EXPECT_TRUE(KeepsTag(ExifPart::kGps, 0x0001, ExifChoice::kWithLocation));
  EXPECT_FALSE(KeepsTag(ExifPart::kIfd1, EXIF_TAG_MAKE, ExifChoice::kWithLocation));
  EXPECT_FALSE(KeepsTag(ExifPart::kIfd0, EXIF_TAG_MAKE, ExifChoice::kNone));
  EXPECT_FALSE(KeepsTag(ExifPart::kIfd0, 0xc62f, ExifChoice::kWithLocation)) << "DNG's serial";
  // The photographer's credit stays; the camera's owner need not be them.
  for (uint16_t credit : {EXIF_TAG_ARTIST, EXIF_TAG_XP_AUTHOR, EXIF_TAG_COPYRIGHT}) {
    EXPECT_TRUE(KeepsTag(ExifPart::kIfd0, credit, ExifChoice::kWithoutLocation)) << credit;
  }
  // Asked with the widest choice, to show that the owner's name is not something the location
  // option brings back.
  EXPECT_FALSE(KeepsTag(ExifPart::kExif, EXIF_TAG_CAMERA_OWNER_NAME, ExifChoice::kWithLocation));
}

// Goes from plain numbers and texts to EXIF and back through libexif's own formatting, so a wrong
// type or fraction shows up as a wrong text.
TEST(ExifCopy, SaysWhatLibRawReadsOfARawsCameraAsEachTagHoldsIt) {
  CameraFacts camera;
  camera.make = "Nikon";
  camera.model = "Z 8";
  camera.lens = "NIKKOR Z 24-120mm f/4 S";
  camera.taken = "2024:05:01 14:03:22";
  // A double, 0.004, which has to be stored as a fraction that libexif shows as 1/250.
  camera.exposure = 1 / 250.0;
  camera.f_number = 2.8;
  camera.focal_length = 50;
  camera.iso = 400;
  const std::string exif = ExifOfCamera(camera);
  // As libexif shows each: a time under a second as 1/n, as cameras write it.
  struct Case {
    // The one time taken fills both DateTime and DateTimeOriginal. An empty text stands for a tag
    // that is not there.
    int ifd;
    uint16_t tag;
    std::string text;
  } cases[] = {
      {EXIF_IFD_0, EXIF_TAG_MAKE, "Nikon"},
      {EXIF_IFD_0, EXIF_TAG_MODEL, "Z 8"},
      {EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL, "NIKKOR Z 24-120mm f/4 S"},
      {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "2024:05:01 14:03:22"},
      {EXIF_IFD_0, EXIF_TAG_DATE_TIME, "2024:05:01 14:03:22"},
      {EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME, "1/250 sec."},
      {EXIF_IFD_EXIF, EXIF_TAG_FNUMBER, "f/2.8"},
      {EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, "50.0 mm"},
      {EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS, "400"},
      {EXIF_IFD_0, EXIF_TAG_ARTIST, ""},  // none known: none written
  };
  for (const Case& c : cases) EXPECT_EQ(TagText(exif, c.ifd, c.tag), c.text) << c.tag;
  // A copy keeps it by the same rule as a JPEG's.
  EXPECT_EQ(TagText(AsPhotoExif(CopyExif(exif, ExifChoice::kWithoutLocation, {60, 40})),
                    EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL),
            "2024:05:01 14:03:22");
  // Facts left at their defaults give no block at all, rather than one with empty tags.
  EXPECT_EQ(ExifOfCamera(CameraFacts{}), "") << "a raw that says nothing";
  // Where, only when asked for.
  camera.located = true;
  // The letters carry the hemisphere, so the degrees, minutes and seconds below stay positive: 0,
  // 7, 39 with 'W' is west of Greenwich.
  camera.latitude_ref = 'N';
  camera.longitude_ref = 'W';
  const double latitude[3] = {51, 30, 26.4}, longitude[3] = {0, 7, 39};
  std::copy(latitude, latitude + 3, camera.latitude);
  std::copy(longitude, longitude + 3, camera.longitude);
  const std::string located = ExifOfCamera(camera);
  // ExifOfCamera writes the position whenever the facts have one. Leaving it out is CopyExif's
  // work, as the last two checks show with the same block and different choices.
  EXPECT_EQ(TagText(located, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE), "51.0000, 30.0000, 26.4000");
  EXPECT_EQ(TagText(located, EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF), "W");
  EXPECT_EQ(TagText(AsPhotoExif(CopyExif(located, ExifChoice::kWithLocation, {60, 40})),
                    EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF),
            "N");
  EXPECT_EQ(TagText(AsPhotoExif(CopyExif(located, ExifChoice::kWithoutLocation, {60, 40})),
                    EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF),
            "");
}

}  // namespace
