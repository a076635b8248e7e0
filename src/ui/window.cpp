#include "window.h"

// A pseudo console, what Windows Terminal (Windows 11's default) gives a
// double-clicked program, has a window of this class that never shows: the
// run's window is the tab, which closes when the run ends.
static bool IsPseudoConsole(const std::string& window_class) {
  return window_class == "PseudoConsoleWindow";
}

bool OwnsWindow(const platform::ConsoleFacts& console) {
  return console.processes == 1 && console.streams_on_it &&
         (console.window || IsPseudoConsole(console.window_class));
}

bool HoldsWindowOpen(const platform::ConsoleFacts& console, bool problem_reported) {
  return OwnsWindow(console) && problem_reported;
}
