// The run's only voice besides the prompt: one line on stderr for each
// thing the user should know.
#ifndef WEBPMIRROR_REPORT_H_
#define WEBPMIRROR_REPORT_H_

#include <cstddef>
#include <string>

// A problem: something that was asked for is not done.
void Report(const std::string& message);

// A line that tells of no harm done (a mirror folder from an earlier run).
void Notice(const std::string& message);

// The characters of UTF-8 text, as a terminal shows most of them.
size_t TextWidth(const std::string& text);

// At a terminal, one line that the next is written over: a report line
// clears it first. "" clears it.
void ShowStatus(const std::string& line);

// Whether Report was called.
bool ProblemReported();

// Says how many problems were reported, then each of their lines again, so
// that the end of a long run's output holds them: the first
// kProblemsRepeated, then how many more stand above.
const int kProblemsRepeated = 20;
void RepeatProblems();

#endif  // WEBPMIRROR_REPORT_H_
