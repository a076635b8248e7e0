// The console window that opening the program from Explorer gives it: it
// closes the moment the run ends, and with it what the run reported.
#ifndef WEBPMIRROR_WINDOW_H_
#define WEBPMIRROR_WINDOW_H_

#include "console.h"

// Whether the console is the run's alone: made for it (no other process on
// it), shown in a window or in a Windows Terminal tab, and every standard
// stream on it. Not so from a console or a script, with a stream
// redirected, or at a terminal.
bool OwnsWindow(const platform::ConsoleFacts& console);

// Whether the run holds its own window open until Enter: when it reported
// a problem, which would otherwise vanish unread.
bool HoldsWindowOpen(const platform::ConsoleFacts& console, bool problem_reported);

#endif  // WEBPMIRROR_WINDOW_H_
