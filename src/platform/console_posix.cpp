// console.h on POSIX systems: a terminal, or whatever the streams are.
#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "console.h"

namespace platform {

const char kHelpSwitch[] = "";

bool ReadWord(std::string* word) { return static_cast<bool>(std::cin >> *word); }

// A terminal is no console window that closes with the program.
ConsoleFacts ConsoleAtStart() { return {}; }

void WaitForEnter() {
  std::string line;
  std::getline(std::cin, line);
}

bool ErrorIsTerminal() { return isatty(2) == 1; }

int TerminalColumns() {
  struct winsize size = {};
  return ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// No window here is the run's own.
void SetTitle(const std::string& /*title*/) {}

void WriteError(const std::string& text) { std::cerr << text << std::flush; }

}  // namespace platform
