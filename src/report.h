#ifndef WEBPMIRROR_REPORT_H_
#define WEBPMIRROR_REPORT_H_

#include <string>

#include "platform.h"

// One line on stderr: the run's only voice besides the prompt.
inline void Report(const std::string& message) {
  platform::WriteError("webpmirror: " + message + "\n");
}

#endif  // WEBPMIRROR_REPORT_H_
