/*
 * Pins the exact wording of a run's progress, in the title and on the status line, while it works
 * through its images and while it watches. Each text is compared whole, so a changed comma or
 * space fails. Titles group digits by thousands and take no width; the status line writes plain
 * digits and is cut to the columns it is given.
 */
#include "progress.h"

#include <gtest/gtest.h>

TEST(Progress, TheTitleSaysHowManyOfTheRunsImagesAreDoneAndOfWhichFolder) {
  EXPECT_EQ(TitleText(370, 1000, "photos", false), "webpmirror: 370 of 1,000 (photos)");
  EXPECT_EQ(TitleText(998, 1000, "photos", true), "webpmirror: done, 998 of 1,000 (photos)");
  EXPECT_EQ(TitleText(0, 0, "x", false), "webpmirror: 0 of 0 (x)");
}

TEST(Progress, TheStatusLineFitsOneRowLessOneColumnCutFromTheLeftOfTheImage) {
  // "[done/total] image", at most columns - 1 characters; an image too long
  // loses its start to "...", never half a UTF-8 character.
  const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // two characters, six bytes
  // The count and its space take 11 characters and the first image 17, so 29 columns just hold
  // both; 28 columns leave 16 for the image, "..." and its last 13.
  struct Case {
    std::string image;
    int columns;
    std::string line;
  } cases[] = {
      {"trip/IMG_0370.jpg", 80, "[370/1000] trip/IMG_0370.jpg"},
      {"trip/IMG_0370.jpg", 29, "[370/1000] trip/IMG_0370.jpg"},
      {"trip/IMG_0370.jpg", 28, "[370/1000] .../IMG_0370.jpg"},
      {"trip/IMG_0370.jpg", 20, "[370/1000] ...0.jpg"},
      {tokyo + "/a.png", 20, "[370/1000] " + tokyo + "/a.png"},
      {tokyo + "/a.png", 19, "[370/1000] ....png"},
      {"abcx" + tokyo + "/a.png", 22, "[370/1000] ..." + tokyo.substr(3) + "/a.png"},
      {"trip/IMG_0370.jpg", 12, "[370/1000] "},
      {"trip/IMG_0370.jpg", 5, "[370"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusText(370, 1000, c.image, c.columns), c.line) << c.image << " in " << c.columns;
  }
}

TEST(Progress, WhileItWatchesTheTitleAndTheStatusLineSaySoAndCountTheCopiesMade) {
  EXPECT_EQ(WatchTitleText(1, "photos"), "webpmirror: watching, 1 copy made (photos)");
  EXPECT_EQ(WatchTitleText(1200, "photos"), "webpmirror: watching, 1,200 copies made (photos)");
  EXPECT_EQ(WatchStatusText(12, "trip/IMG_0370.jpg", 80), "[watching, 12 made] trip/IMG_0370.jpg");
  // 29 characters at most: 20 of the count, "..." and the image's last 6.
  EXPECT_EQ(WatchStatusText(12, "trip/IMG_0370.jpg", 30), "[watching, 12 made] ...70.jpg");
  // With no image the count still keeps its trailing space.
  EXPECT_EQ(WatchStatusText(0, "", 80), "[watching, 0 made] ");
}
