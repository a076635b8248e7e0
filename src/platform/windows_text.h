// What the Windows platform files share: the system's messages, and text
// in the code page of the 8-bit calls.
#ifndef WEBPMIRROR_WINDOWS_TEXT_H_
#define WEBPMIRROR_WINDOWS_TEXT_H_

#include <windows.h>

#include <string>

namespace platform {

// The system's message for code; a "%1" in it names subject.
std::string ErrorText(DWORD code, const std::string& subject);

// The wide text in the code page of the 8-bit calls.
std::string Narrow(const std::wstring& wide);

// A path in the code page of the 8-bit calls, in the form that the wide
// calls take past MAX_PATH even where the system does not let the 8-bit
// ones (Wine, older Windows): an encoder writes its output through such a
// call, so it must be found.
std::wstring LongPath(const std::string& path);

}  // namespace platform

#endif  // WEBPMIRROR_WINDOWS_TEXT_H_
