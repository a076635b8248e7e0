// console.h on Windows: its console, through the wide calls where the code
// page falls short.
#include <windows.h>

#include <iostream>
#include <sstream>

#include "console.h"
#include "wintext.h"

namespace platform {

const char kHelpSwitch[] = "/?";

// Whether the manifest made UTF-8 the code page of the 8-bit calls; where
// Windows ignores it, text stays in the code page, as the calls have it.
static bool Utf8CodePage() { return GetACP() == CP_UTF8; }

static bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// One line typed at the console, in UTF-8; false at its end.
static bool ReadConsoleLine(HANDLE console, std::string* line) {
  std::u16string typed;
  wchar_t buf[256];
  DWORD n;
  while (typed.empty() || typed.back() != u'\n') {
    if (!ReadConsoleW(console, buf, 256, &n, nullptr) || n == 0) break;
    typed.append(buf, buf + n);
  }
  *line = Utf8FromUtf16(typed);
  return !typed.empty();
}

bool ReadWord(std::string* word) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!Utf8CodePage() || !IsConsole(in)) return static_cast<bool>(std::cin >> *word);
  for (std::string line; ReadConsoleLine(in, &line);) {
    // Ctrl+Z at the start of a line ends console input, as at a pipe.
    if (line[0] == '\x1A') return false;
    if (std::istringstream(line) >> *word) return true;
  }
  return false;
}

ConsoleFacts ConsoleAtStart() {
  ConsoleFacts console;
  DWORD ids[2];
  console.processes = static_cast<int>(GetConsoleProcessList(ids, 2));
  // Wine's console at a terminal has a window too, never shown.
  HWND window = GetConsoleWindow();
  console.window = window != nullptr && IsWindowVisible(window);
  wchar_t window_class[256];
  int length = window != nullptr ? GetClassNameW(window, window_class, 256) : 0;
  console.window_class = Utf8FromUtf16(std::u16string(window_class, window_class + length));
  console.streams_on_it = IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
                          IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) &&
                          IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  return console;
}

void WaitForEnter() {
  std::string line;
  ReadConsoleLine(GetStdHandle(STD_INPUT_HANDLE), &line);
}

bool ErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

void SetTitle(const std::string& title) {
  if (!Utf8CodePage()) {
    SetConsoleTitleA(title.c_str());
    return;
  }
  std::u16string wide = Utf16FromUtf8(title);
  SetConsoleTitleW(std::wstring(wide.begin(), wide.end()).c_str());
}

void WriteError(const std::string& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!Utf8CodePage() || !IsConsole(err)) {
    std::cerr << text << std::flush;
    return;
  }
  std::u16string wide = Utf16FromUtf8(text);
  std::wstring shown(wide.begin(), wide.end());
  DWORD written;
  WriteConsoleW(err, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
}

}  // namespace platform
