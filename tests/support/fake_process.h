// What the test encoder asks of its process.
#ifndef WEBPMIRROR_TESTS_FAKE_PROCESS_H_
#define WEBPMIRROR_TESTS_FAKE_PROCESS_H_

#include <string>
#include <vector>

// The arguments as cwebp reads them, argv[0] first: on Windows from the
// UTF-16 command line, in UTF-8, so that they pass through no code page.
std::vector<std::string> Arguments(int argc, char** argv);

// Unique among the processes running at one time.
long ProcessId();

// How long ago the system made this process, in seconds (to 10 ms on
// Linux): from the moment the run started it, where the process's own
// first step may come much later on a loaded machine or under an emulator.
double Age();

// Has standard input read bytes as they are, with no line ends changed.
void SetInputBinary();

// Ends the process as a crash would: by SIGSEGV (leaving no core file), or
// with Windows' access-violation status.
[[noreturn]] void Crash();

#endif  // WEBPMIRROR_TESTS_FAKE_PROCESS_H_
