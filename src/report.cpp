/*
 * Counts problems as they go to stderr and keeps the first few, so that they can be told again
 * together.
 */
#include "report.h"

#include <vector>

#include "platform.h"

static int problem_count = 0;
static std::vector<std::string> first_problems;

void Report(const std::string& message) {
  ++problem_count;
  if (first_problems.size() < kProblemsRepeated) first_problems.push_back(message);
  Notice(message);
}

void Notice(const std::string& message) { platform::WriteError("webpmirror: " + message + "\n"); }

bool ProblemReported() { return problem_count > 0; }

void RepeatProblems() {
  Notice(std::to_string(problem_count) + (problem_count == 1 ? " problem" : " problems") +
         " in this run:");
  // Notice, not Report: that would count each problem twice and could grow the vector under this
  // loop.
  for (const std::string& problem : first_problems) Notice(problem);
  int more = problem_count - static_cast<int>(first_problems.size());
  if (more > 0) Notice("and " + std::to_string(more) + " more above");
}
