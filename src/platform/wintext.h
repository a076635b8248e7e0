// The text rules of Windows, in portable code so that every host tests them.
#ifndef WEBPMIRROR_WINTEXT_H_
#define WEBPMIRROR_WINTEXT_H_

#include <cstdint>
#include <string>
#include <vector>

// The command line that gives a program args as its arguments: each one in
// quotes, split back unchanged by the C runtime and CommandLineToArgvW.
std::string CommandLine(const std::vector<std::string>& args);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);

// A system message with its inserts filled in: "%1" becomes subject, any
// other insert is dropped.
std::string FillInserts(const std::string& message, const std::string& subject);

// How a process ended, from its exit code, for a report: "crashed (0xC0000005,
// access violation)" for an exception, "could not start: a DLL it needs is
// missing (0xC0000135)" for the loader's codes, and "ended with status -1"
// for any other code, signed as cmd's %ERRORLEVEL% shows it.
std::string ExitCodeText(uint32_t code);

// The code of a process that Ctrl+C or Ctrl+Break ended.
const uint32_t kControlCExit = 0xC000013A;

#endif  // WEBPMIRROR_WINTEXT_H_
