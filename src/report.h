// The run's only voice besides the prompt: one line on stderr for each
// thing the user should know.
#ifndef WEBPMIRROR_REPORT_H_
#define WEBPMIRROR_REPORT_H_

#include <string>

// A problem: something that was asked for is not done.
void Report(const std::string& message);

// A line that tells of no harm done (a mirror folder from an earlier run).
void Notice(const std::string& message);

// Whether Report was called.
bool ProblemReported();

#endif  // WEBPMIRROR_REPORT_H_
