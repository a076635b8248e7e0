/*
 * Feeds a HeldOutput limited to 10 bytes up to three writes per case, then checks the kept text,
 * the cut flag and the size.
 */
#include "held.h"

#include <gtest/gtest.h>

TEST(HeldOutput, KeepsTheLastWholeLinesThatFitAndSaysItCutTheRest) {
  struct Case {
    const char* what;
    // Where a line is split matters: "abcd\nef", "gh\n", "ijk" total 13 bytes, so "abcd\n" goes
    // and the rejoined "efgh\n" stays whole.
    std::string added[3];
    std::string text;
    bool cut;
  } cases[] = {
      {"within the limit", {"ab\n", "cd\n", ""}, "ab\ncd\n", false},
      {"exactly the limit", {"abcd\n", "efgh\n", ""}, "abcd\nefgh\n", false},
      {"past it: the first line goes", {"abcd\n", "efgh\n", "ij\n"}, "efgh\nij\n", true},
      {"a line cut in two writes", {"abcd\nef", "gh\n", "ijk"}, "efgh\nijk", true},
      {"one line longer than the limit keeps its end",
       {"0123456789abcdef", "", ""},
       "6789abcdef",
       true},
      {"the limit reached at a line's end", {"abcdefgh\n", "ij\n", ""}, "ij\n", true},
  };
  for (const Case& c : cases) {
    HeldOutput held(10);
    // Unused slots are added too, as writes of zero bytes, which must change nothing.
    for (const std::string& bytes : c.added) held.Add(bytes.data(), bytes.size());
    EXPECT_EQ(held.text(), c.text) << c.what;
    EXPECT_EQ(held.cut(), c.cut) << c.what;
    EXPECT_LE(held.text().size(), 10u) << c.what;
  }
}
