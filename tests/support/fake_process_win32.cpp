/*
 * Answers the test encoder's questions about its own process through Win32 calls. The command line
 * comes from the system and not from argv, and the age is the difference of two system times.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <stdio.h>

#include "fake_process.h"
#include "wintext.h"

std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  int count;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) {
    std::wstring arg = wide[i];
    args.push_back(Utf8FromUtf16(std::u16string(arg.begin(), arg.end())));
  }
  LocalFree(wide);
  return args;
}

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

double Age() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimePreciseAsFileTime(&now);
  // The high half is widened to 64 bits before the shift, which would otherwise lose it. A
  // difference of 25,000,000 steps gives 2.5 seconds.
  auto steps = [](const FILETIME& time) {  // of 100 ns
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(steps(now) - steps(created)) / 1e7;
}

// Not a real fault: under Wine that would start its debugger.
void SetInputBinary() { _setmode(_fileno(stdin), _O_BINARY); }

void Crash() {
  TerminateProcess(GetCurrentProcess(), 0xC0000005);
  ExitProcess(0xC0000005);
}
