#include "window.h"

#include <gtest/gtest.h>

TEST(Window, HeldOpenOnlyWhenTheRunOwnsItAndReportedAProblem) {
  // A window is the run's own when Windows made the console for it alone
  // (Explorer's double click): no other process on it, no stream
  // redirected away from it, and a window that shows it, or a pseudo
  // console's (class PseudoConsoleWindow, never shown), which Windows
  // Terminal shows as a tab of its own. Only then does a report vanish with
  // the window, and only a report is worth holding it for. Wine's consoles
  // all have the class WineConsoleClass, shown in a window or not.
  const std::string classic = "ConsoleWindowClass", pseudo = "PseudoConsoleWindow",
                    wine = "WineConsoleClass";
  struct Case {
    const char* what;
    platform::ConsoleFacts console;
    bool problem;
    bool owns, holds;
  } cases[] = {
      {"double-clicked, a problem", {1, true, true, classic}, true, true, true},
      {"double-clicked, no problem", {1, true, true, classic}, false, true, false},
      {"double-clicked under Wine", {1, true, true, wine}, true, true, true},
      {"from cmd: cmd shares the console", {2, true, true, classic}, true, false, false},
      {"a stream redirected", {1, true, false, classic}, true, false, false},
      {"Windows Terminal, double-clicked", {1, false, true, pseudo}, true, true, true},
      {"Windows Terminal, no problem", {1, false, true, pseudo}, false, true, false},
      {"from cmd in Windows Terminal", {2, false, true, pseudo}, true, false, false},
      {"Windows Terminal, a stream redirected", {1, false, false, pseudo}, true, false, false},
      {"a terminal or a pseudo console under Wine", {1, false, true, wine}, true, false, false},
      {"no console at all", {0, false, false, ""}, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnsWindow(c.console), c.owns) << c.what;
    EXPECT_EQ(HoldsWindowOpen(c.console, c.problem), c.holds) << c.what;
  }
}
