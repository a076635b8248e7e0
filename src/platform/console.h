// The console or terminal the run shares with its user. One implementation
// file per platform.
#ifndef WEBPMIRROR_CONSOLE_H_
#define WEBPMIRROR_CONSOLE_H_

#include <string>

namespace platform {

// The system's own way to ask a program for help ("/?"), or "".
extern const char kHelpSwitch[];

// Reads one word from standard input, skipping white space before it, as
// typed: a Windows console gives it in UTF-16, not in its own code page.
// False at the end of the input.
bool ReadWord(std::string* word);

// What the process finds of its console as it starts.
struct ConsoleFacts {
  int processes = 0;           // on it, this one included; 0 for no console
  bool window = false;         // it shows in a window of its own
  bool streams_on_it = false;  // standard input, output and error all are it
  std::string window_class;    // the class of its window; "" for none
};
ConsoleFacts ConsoleAtStart();

// Whether standard error is a terminal or a console, where a line can be
// written over in place; and how many columns it shows (80 when unknown).
bool ErrorIsTerminal();
int TerminalColumns();

// Sets the title of the console's window. Only the run's own window is
// given one: a shared console's title is its shell's, and a terminal's too.
void SetTitle(const std::string& title);

// Waits for Enter at the console, or for the end of the input.
void WaitForEnter();

// Writes text to standard error, shown as it is meant on a console.
void WriteError(const std::string& text);

}  // namespace platform

#endif  // WEBPMIRROR_CONSOLE_H_
