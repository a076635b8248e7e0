#include "window.h"

#include <gtest/gtest.h>

TEST(Window, HeldOpenOnlyWhenTheRunOwnsItAndReportedAProblem) {
  // A window is the run's own when Windows made the console for it alone
  // (Explorer's double click): no other process on it, a window to show
  // it, no stream redirected away from it. Only then does a report vanish
  // with the window, and only a report is worth holding it for.
  struct Case {
    const char* what;
    platform::ConsoleFacts console;
    bool problem;
    bool owns, holds;
  } cases[] = {
      {"double-clicked, a problem", {1, true, true}, true, true, true},
      {"double-clicked, no problem", {1, true, true}, false, true, false},
      {"from cmd: cmd shares the console", {2, true, true}, true, false, false},
      {"a stream redirected", {1, true, false}, true, false, false},
      {"a terminal under Wine: no window", {1, false, true}, true, false, false},
      {"no console at all", {0, false, false}, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnsWindow(c.console), c.owns) << c.what;
    EXPECT_EQ(HoldsWindowOpen(c.console, c.problem), c.holds) << c.what;
  }
}
