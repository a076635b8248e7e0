#include "settle.h"

#include <gtest/gtest.h>

#include "files.h"

namespace {

using platform::Change;

constexpr WatchClock::time_point kStart{};

WatchClock::time_point At(int milliseconds) {
  return kStart + std::chrono::milliseconds(milliseconds);
}

TEST(Settling, WhereClosesAreToldAPhotoWrittenIsWholeOnceItsWriterClosesIt) {
  // What happened to a photo, then whether it is whole: written and not
  // closed it is not, however long it waits; closed or moved in it is at
  // once; a photo of no bytes is a file made whose writer is yet to write;
  // one the system said nothing of (an earlier run's, a link) is whole.
  struct Case {
    std::vector<Change> changes;
    uint64_t size;
    bool whole;
  } cases[] = {
      {{}, 100, true},
      {{Change::kMade}, 100, true},
      {{Change::kMade}, 0, false},
      {{Change::kMade, Change::kWritten}, 100, false},
      {{Change::kWritten, Change::kTouched}, 100, false},
      {{Change::kMade, Change::kWritten, Change::kClosed}, 100, true},
      {{Change::kWritten, Change::kClosed, Change::kWritten}, 100, false},
      {{Change::kWritten, Change::kMovedIn}, 100, true},
      {{Change::kWritten, Change::kGone, Change::kMade}, 100, true},
      {{Change::kTouched}, 100, true},
  };
  for (const Case& c : cases) {
    Settling settling(true);
    for (Change change : c.changes) settling.Note("/p/a.jpg", change);
    const int waits[] = {0, 60 * 60 * 1000};
    for (int wait : waits) {
      EXPECT_EQ(settling.Whole("/p/a.jpg", c.size, 7, At(wait)), c.whole)
          << c.changes.size() << " changes, " << c.size << " bytes, after " << wait << " ms";
    }
    EXPECT_FALSE(settling.NextLook()) << "a writer's close is awaited, not a time";
  }
}

TEST(Settling, WhereClosesAreNotToldAPhotoIsWholeOnceItsSizeAndTimeHeldStillForTwoSeconds) {
  Settling settling(false);
  const std::string photo = platform::JoinPath("p", "a.jpg");
  EXPECT_FALSE(settling.Whole(photo, 100, 7, At(0))) << "first seen";
  EXPECT_EQ(settling.NextLook(), At(2000));
  EXPECT_FALSE(settling.Whole(photo, 100, 7, At(1999)));
  EXPECT_TRUE(settling.Due(At(1999)).empty());
  EXPECT_EQ(settling.Due(At(2000)), std::vector<std::string>{"p"}) << "its folder";
  // It grew: two seconds more from then.
  EXPECT_FALSE(settling.Whole(photo, 150, 7, At(2000)));
  EXPECT_FALSE(settling.Whole(photo, 150, 8, At(3000))) << "its time changed";
  EXPECT_FALSE(settling.Whole(photo, 150, 8, At(4999)));
  EXPECT_TRUE(settling.Whole(photo, 150, 8, At(5000)));
  EXPECT_EQ(settling.Held(), 0u) << "a whole photo is forgotten";
  EXPECT_FALSE(settling.Whole(photo, 150, 8, At(5000))) << "looked at anew";
}

TEST(Settling, ForgetsPhotosThatGoOrAreNeverLookedAtAgain) {
  Settling settling(false);
  settling.Whole("/p/a.jpg", 1, 1, At(0));
  settling.Whole("/p/b.jpg", 1, 1, At(0));
  settling.Note("/p/a.jpg", Change::kGone);
  EXPECT_EQ(settling.Held(), 1u);
  // b's folder went with it: due, walked, never found.
  for (int look = 0; look < 3; ++look) EXPECT_EQ(settling.Due(At(2000 + look)).size(), 1u);
  EXPECT_TRUE(settling.Due(At(2010)).empty());
  EXPECT_EQ(settling.Held(), 0u);

  Settling told(true);
  told.Note("/p/c.jpg", Change::kWritten);
  told.Note("/p/d.jpg", Change::kWritten);
  told.Note("/p/c.jpg", Change::kClosed);
  told.Note("/p/d.jpg", Change::kGone);
  EXPECT_EQ(told.Held(), 0u);
}

}  // namespace
