#include "report.h"

#include "platform.h"

static bool problem_reported = false;

void Report(const std::string& message) {
  problem_reported = true;
  Notice(message);
}

void Notice(const std::string& message) { platform::WriteError("webpmirror: " + message + "\n"); }

bool ProblemReported() { return problem_reported; }
