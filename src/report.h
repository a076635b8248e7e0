#ifndef WEBPMIRROR_REPORT_H_
#define WEBPMIRROR_REPORT_H_

#include <iostream>
#include <string>

// One line on stderr: the run's only voice besides the prompt.
inline void Report(const std::string& message) {
  std::cerr << "webpmirror: " << message << std::endl;
}

#endif  // WEBPMIRROR_REPORT_H_
