#include "entries.h"

#include <gtest/gtest.h>

namespace {

const platform::PathStatus kUnread{}, kFile{true, false, true}, kFolder{true, true, false},
    kPipe{true, false, false};

const char* NameOf(Fate fate) {
  switch (fate) {
    case Fate::kConvert:
      return "convert";
    case Fate::kEnter:
      return "enter";
    case Fate::kNotRegular:
      return "not regular";
    case Fate::kNearMiss:
      return "near miss";
    case Fate::kLeftOut:
      return "left out";
  }
  return "?";
}

TEST(Entries, EveryTopLevelFileIsConvertedAndBelowOnlyPngAndJpg) {
  // The top level: every file, whatever its name; anything that is not a
  // file (even an entry whose status cannot be read) is a folder to go
  // into; a pipe or a device is skipped. Below: only names whose suffix,
  // from the first dot, is exactly .png or .jpg, a folder of such a name
  // too; other image names in another case, or .jpeg, are near misses;
  // folders are gone into only with recursive, which wins over the name.
  struct Case {
    const char* name;
    platform::PathStatus status;
    bool top_level, recursive;
    Fate fate;
  } cases[] = {
      {"a.png", kFile, true, false, Fate::kConvert},
      {"notes.txt", kFile, true, false, Fate::kConvert},
      // A sidecar is read with its photo, never converted, at any level.
      {"IMG_1.xmp", kFile, true, false, Fate::kLeftOut},
      {"a.jpg.XMP", kFile, true, true, Fate::kLeftOut},
      {"s.xmp", kFolder, true, false, Fate::kEnter},
      {"a.jpg.xmp", kFile, false, true, Fate::kLeftOut},
      {"README", kFile, true, true, Fate::kConvert},
      {"s", kFolder, true, false, Fate::kEnter},
      {"x.png", kFolder, true, false, Fate::kEnter},
      {"gone.png", kUnread, true, false, Fate::kEnter},
      {"pipe.png", kPipe, true, false, Fate::kNotRegular},
      {"b.jpg", kFile, false, false, Fate::kConvert},
      {"b.png", kFile, false, true, Fate::kConvert},
      {"a.b.png", kFile, false, false, Fate::kLeftOut},
      {"c.gif", kFile, false, false, Fate::kLeftOut},
      {"noext", kFile, false, false, Fate::kLeftOut},
      {"IMG.JPG", kFile, false, false, Fate::kNearMiss},
      {"a.Png", kFile, false, true, Fate::kNearMiss},
      {"a.jpeg", kFile, false, false, Fate::kNearMiss},
      {"A.JPEG", kFile, false, false, Fate::kNearMiss},
      {"x.png", kFolder, false, false, Fate::kConvert},
      {"x.png", kFolder, false, true, Fate::kEnter},
      {"t", kFolder, false, false, Fate::kLeftOut},
      {"t", kFolder, false, true, Fate::kEnter},
      {"T.JPG", kFolder, false, true, Fate::kEnter},
      {"gone.jpg", kUnread, false, false, Fate::kConvert},
      {"pipe.jpg", kPipe, false, true, Fate::kNotRegular},
      {"pipe.gif", kPipe, false, false, Fate::kLeftOut},
      // The folders a NAS or a system keeps beside photos, in any case:
      // with recursive left out wherever they are; without it, a folder of
      // the top level is walked one level down as it always was.
      {"@eaDir", kFolder, false, true, Fate::kLeftOut},
      {"@eaDir", kFolder, true, true, Fate::kLeftOut},
      {"#recycle", kFolder, true, false, Fate::kEnter},
      {"#snapshot", kFolder, false, true, Fate::kLeftOut},
      {"@SynoEAStream", kFolder, false, true, Fate::kLeftOut},
      {".@__thumb", kFolder, false, true, Fate::kLeftOut},
      {"$Recycle.Bin", kFolder, true, true, Fate::kLeftOut},
      {"System Volume Information", kFolder, true, true, Fate::kLeftOut},
      {"eaDir", kFolder, false, true, Fate::kEnter},
      {"recycle", kFolder, false, true, Fate::kEnter},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(NameOf(FateOf(c.name, c.status, c.top_level, c.recursive, NameRule::kExact)),
                 NameOf(c.fate))
        << c.name << (c.top_level ? " at the top level" : " below it")
        << (c.recursive ? ", recursive" : "");
    // Where no status is read, the name alone decides.
    if (!NeedsStatus(c.name, c.top_level, c.recursive, NameRule::kExact)) {
      EXPECT_EQ(FateOf(c.name, kUnread, c.top_level, c.recursive, NameRule::kExact), c.fate)
          << c.name;
    }
  }
  EXPECT_FALSE(NeedsStatus("c.gif", false, false, NameRule::kExact));
  EXPECT_TRUE(NeedsStatus("c.gif", false, true, NameRule::kExact));
  EXPECT_TRUE(NeedsStatus("c.gif", true, false, NameRule::kExact));
  EXPECT_TRUE(NeedsStatus("IMG.HEIC", false, false, NameRule::kAllPhotos));
}

TEST(Entries, AllPhotosTakesEveryPhotosLastSuffixInAnyCaseBelowTheTop) {
  struct Case {
    const char* name;
    Fate fate;
  } cases[] = {
      {"IMG_0001.HEIC", Fate::kConvert}, {"IMG_0002.JPG", Fate::kConvert},
      {"c.jpeg", Fate::kConvert},        {"d.Heif", Fate::kConvert},
      {"e.hif", Fate::kConvert},         {"f.png", Fate::kConvert},
      {"a.b.PNG", Fate::kConvert},       {"notes.txt", Fate::kLeftOut},
      {"a.jpg.txt", Fate::kLeftOut},     {"heic", Fate::kLeftOut},
      {"g.gif", Fate::kLeftOut},         {"h.jpe", Fate::kLeftOut},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(NameOf(FateOf(c.name, kFile, false, false, NameRule::kAllPhotos)), NameOf(c.fate))
        << c.name;
  }
}

TEST(Entries, APhotosSidecarIsItsWholeNameAndXmpElseItsNameWithoutItsLastSuffixInAnyCase) {
  const Sidecars sidecars = SidecarsAmong(
      {"a.jpg", "a.jpg.xmp", "a.xmp", "IMG_1.CR2", "img_1.XMP", "b.tar.gz", "b.tar.xmp", "c.png"});
  struct Case {
    const char* photo;
    const char* sidecar;
  } const cases[] = {
      {"a.jpg", "a.jpg.xmp"},      // darktable's wins over Lightroom's
      {"a.png", "a.xmp"},          // Lightroom's, of another photo of that stem
      {"IMG_1.CR2", "img_1.XMP"},  // in any case
      {"b.tar.gz", "b.tar.xmp"},   // only the last suffix goes
      {"c.png", ""},               // none
      {"A.JPG", "a.jpg.xmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(SidecarOf(c.photo, sidecars), c.sidecar) << c.photo;
  EXPECT_EQ(SidecarsAmong({"a.jpg", "xmp", "a.xmp.txt"}).size(), 0u);
}

TEST(Entries, AStrayCopyIsAPlainFileNamedAsACopyThatNoImageMakes) {
  // A copy's name is the image's up to its first dot, and ".webp".
  EXPECT_EQ(CopyName("a.b.png"), "a.webp");
  EXPECT_EQ(CopyName("README"), "README.webp");
  const NameKeys made = {platform::SameFileKey("a.webp"), platform::SameFileKey("b.webp")};
  struct Case {
    const char* name;
    bool plain_file;
    bool stray;
  } cases[] = {
      {"a.webp", true, false},     {"c.webp", true, true},      {"c.webp", false, false},
      {"notes.txt", true, false},  {"c.old.webp", true, false}, {"C.WEBP", true, false},
      {"c.webp.bak", true, false}, {".webp", true, true},       {"webp", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStrayCopy(c.name, c.plain_file, made), c.stray)
        << c.name << (c.plain_file ? "" : ", no plain file");
  }
}

}  // namespace
