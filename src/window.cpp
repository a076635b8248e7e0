/*
 * Holds a console window open after a problem, if it is the run's alone.
 */
#include "window.h"

bool OwnsWindow(const platform::ConsoleFacts& console) {
  return console.processes == 1 && console.window && console.streams_on_it;
}

bool HoldsWindowOpen(const platform::ConsoleFacts& console, bool problem_reported) {
  return OwnsWindow(console) && problem_reported;
}
