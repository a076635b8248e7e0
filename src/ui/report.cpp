#include "report.h"

#include <vector>

#include "console.h"

static int problem_count = 0;
static std::vector<std::string> first_problems;
// The status line's width on the screen, 0 when none shows.
static size_t status_width = 0;

size_t TextWidth(const std::string& text) {
  size_t width = 0;
  for (unsigned char c : text) width += (c & 0xC0) != 0x80;
  return width;
}

void ShowStatus(const std::string& line) {
  if (line.empty() && status_width == 0) return;
  size_t width = TextWidth(line);
  // Written over, not erased, since a console knows no sequence for that;
  // the cursor is left after the line.
  std::string shown = "\r" + line;
  if (width < status_width) shown += std::string(status_width - width, ' ') + "\r" + line;
  status_width = width;
  platform::WriteError(shown);
}

void Report(const std::string& message) {
  ++problem_count;
  if (first_problems.size() < kProblemsRepeated) first_problems.push_back(message);
  Notice(message);
}

void Notice(const std::string& message) {
  ShowStatus("");
  platform::WriteError("webpmirror: " + message + "\n");
}

bool ProblemReported() { return problem_count > 0; }

void RepeatProblems() {
  Notice(std::to_string(problem_count) + (problem_count == 1 ? " problem" : " problems") +
         " in this run:");
  for (const std::string& problem : first_problems) Notice(problem);
  int more = problem_count - static_cast<int>(first_problems.size());
  if (more > 0) Notice("and " + std::to_string(more) + " more above");
}
