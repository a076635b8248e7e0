/*
 * Checks how SourceOf turns the word a user gives into a folder, its mirror and two list files, or
 * into a line saying why it refuses. Success is an empty returned string with the Source filled
 * in; anything else is the message. The working directory and the path syntax are passed in as
 * arguments, so POSIX and Windows rules both run on either system and no folder has to exist. The
 * accepted words go through ExpectSource, which rebuilds the expected paths from a parent and a
 * name, while the refused ones are compared with their whole message.
 */
#include "source.h"

#include <gtest/gtest.h>

namespace {

// The character is the separator that new joins are written with, and the string holds those
// accepted in a word: Windows splits at both but joins with a backslash.
const PathSyntax kPosix{'/', "/", false};
const PathSyntax kWindows{'\\', "\\/", true};

// A path's run is that of its last part in the folder above it: the folder
// is {parent}{sep}{name}, the mirror {parent}{sep}{name}_lin{sep}{name}, and
// the scratch lists sit in {parent}. A relative parent is joined to the
// working directory; a root parent takes the name without another separator.
struct Case {
  const char* word;
  const char* parent;  // "" for a plain name: the working directory, lists by their bare names
  const char* name;
};

// Builds what SourceOf should give from the parent and name alone. For "trip/2024" in "/w" the
// parent "/w/trip" gives the folder "/w/trip/2024", the mirror "/w/trip/2024_lin/2024" and the
// lists "/w/trip/dirlist.txt" and "/w/trip/filelist.txt".
void ExpectSource(const Case& c, const PathSyntax& syntax, const std::string& cwd) {
  SCOPED_TRACE(c.word);
  Source source;
  // A refusal ends only this call, so the caller's loop still tries its other words; the trace
  // above says which one failed.
  ASSERT_EQ(SourceOf(c.word, cwd, syntax, true, &source), "");
  std::string sep(1, syntax.separator);
  std::string parent = *c.parent == '\0' ? cwd : c.parent;
  // A parent ending in a colon takes no separator, since "C:" and "trip" must stay "C:trip":
  // "C:\trip" would be a folder in the drive's root instead.
  std::string joined =
      parent.back() == syntax.separator || parent.back() == '/' || parent.back() == ':'
          ? parent
          : parent + sep;
  EXPECT_EQ(source.folder, joined + c.name);
  EXPECT_EQ(source.mirror, joined + c.name + "_lin" + sep + c.name);
  bool plain = *c.parent == '\0';
  EXPECT_EQ(source.is_path, !plain);
  EXPECT_EQ(source.dir_list, plain ? "dirlist.txt" : joined + "dirlist.txt");
  EXPECT_EQ(source.file_list, plain ? "filelist.txt" : joined + "filelist.txt");
}

// Trailing and doubled separators vanish and a leading "./" adds nothing, but ".." stays in the
// parent as written, so "../photos" is "/w/../photos".
TEST(SourceRules, APlainNameIsInTheWorkingDirectoryAndAPathInItsOwnParent) {
  const Case cases[] = {
      {"pics", "", "pics"},
      {"pics/", "", "pics"},
      {"my pics//", "", "my pics"},
      {"trip/2024", "/w/trip", "2024"},
      {"trip/2024/", "/w/trip", "2024"},
      {"trip//2024", "/w/trip", "2024"},
      {"../photos", "/w/..", "photos"},
      {"./photos", "/w", "photos"},
      {"/srv/photos", "/srv", "photos"},
      {"/photos", "/", "photos"},
      {"//photos", "//", "photos"},
      {"a\\b", "", "a\\b"},  // a name, as POSIX takes it
      {"C:x", "", "C:x"},
  };
  for (const Case& c : cases) ExpectSource(c, kPosix, "/w");
}

// An absolute parent keeps the separators it was typed with, and only the joins are backslashes:
// "C:/Users/me/trip/" becomes "C:/Users/me\trip". A share's root keeps its last separator, as a
// drive's does.
TEST(SourceRules, WindowsPathsTakeDrivesSharesAndEitherSeparator) {
  const Case cases[] = {
      {"pics", "", "pics"},
      {"pics\\", "", "pics"},
      {"trip\\2024", "C:\\w\\trip", "2024"},
      {"trip/2024", "C:\\w\\trip", "2024"},
      {"..\\photos", "C:\\w\\..", "photos"},
      {"C:\\Users\\me\\trip", "C:\\Users\\me", "trip"},
      {"C:/Users/me/trip/", "C:/Users/me", "trip"},
      {"C:\\trip", "C:\\", "trip"},
      {"Z:\\tmp\\pics", "Z:\\tmp", "pics"},
      {"C:trip", "C:", "trip"},  // in the working directory of drive C:
      {"\\\\server\\share\\photos", "\\\\server\\share\\", "photos"},
      {"\\\\server\\share\\a\\photos", "\\\\server\\share\\a", "photos"},
      {"//server/share/photos", "//server/share/", "photos"},
      {"\\\\?\\C:\\long\\photos", "\\\\?\\C:\\long", "photos"},
      {"\\photos", "\\", "photos"},
  };
  for (const Case& c : cases) ExpectSource(c, kWindows, "C:\\w");
}

// The message quotes the word as typed, trailing separators included, though they are ignored in
// judging it: "/srv/../" ends in "..". A lone "." or ".." gets the working directory message, and
// the other one needs a part before it.
TEST(SourceRules, RefusesWhatNamesNoFolderWithAParent) {
  struct Refusal {
    const char* word;
    const PathSyntax* syntax;
    std::string line;
  };
  const std::string not_inside = " does not name a folder in the working directory";
  const std::string root = " is a root folder: its mirror needs a folder above it to go in";
  const Refusal cases[] = {
      {"", &kPosix, "''" + not_inside},
      {".", &kPosix, "'.'" + not_inside},
      {"..", &kPosix, "'..'" + not_inside},
      {"../", &kPosix, "'../'" + not_inside},
      {"/", &kPosix, "'/'" + root},
      {"///", &kPosix, "'///'" + root},
      {"trip/.", &kPosix, "'trip/.' ends in '.': name the folder itself"},
      {"trip/..", &kPosix, "'trip/..' ends in '..': name the folder itself"},
      {"/srv/../", &kPosix, "'/srv/../' ends in '..': name the folder itself"},
      {"C:\\", &kWindows, "'C:\\'" + root},
      {"C:", &kWindows, "'C:'" + root},
      {"c:/", &kWindows, "'c:/'" + root},
      {"\\", &kWindows, "'\\'" + root},
      {"\\\\server\\share", &kWindows, "'\\\\server\\share'" + root},
      {"\\\\server\\share\\", &kWindows, "'\\\\server\\share\\'" + root},
      {"\\\\server", &kWindows, "'\\\\server'" + root},
      {"C:\\trip\\..", &kWindows, "'C:\\trip\\..' ends in '..': name the folder itself"},
      {"trip/.", &kWindows, "'trip/.' ends in '.': name the folder itself"},
  };
  for (const Refusal& c : cases) {
    Source source;
    EXPECT_EQ(SourceOf(c.word, "/w", *c.syntax, true, &source), c.line) << c.word;
  }
}

// With the fourth argument false, a separator before the name or a Windows drive is enough to
// refuse, and all get one message, even "/", which is called a root folder when paths are allowed.
TEST(SourceRules, WithoutPathsOnlyAPlainNameIsTaken) {
  struct Case {
    const char* word;
    const PathSyntax* syntax;
  } cases[] = {
      {"pics/s", &kPosix}, {"/srv/photos", &kPosix}, {"../photos", &kPosix},
      {"./pics", &kPosix}, {"/", &kPosix},           {"C:\\x", &kWindows},
      {"C:x", &kWindows},  {"a\\b", &kWindows},      {"a/b", &kWindows},
  };
  for (const Case& c : cases) {
    Source source;
    EXPECT_EQ(SourceOf(c.word, "/w", *c.syntax, false, &source),
              "'" + std::string(c.word) + "' does not name a folder in the working directory");
  }
  // A trailing separator does not make a path of a plain name.
  Source source;
  ASSERT_EQ(SourceOf("pics/", "/w", kPosix, false, &source), "");
  EXPECT_EQ(source.folder, "/w/pics");
  EXPECT_FALSE(source.is_path);
}

}  // namespace
