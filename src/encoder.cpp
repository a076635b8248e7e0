/*
 * Runs cwebp processes side by side, up to a limit and with one writer per output at a time. Find
 * has to succeed first, since it sets the program that StartEncoder runs. outputs_ keeps the image
 * and child that last took each output, which is how a clash is noticed.
 */
#include "encoder.h"

#include <algorithm>

#include "report.h"

Encoders::Encoders() : limit_(std::max(2, platform::ProcessorCount())) {}

bool Encoders::Find(const std::string& path, std::string* error) {
  std::string program = platform::JoinPath(platform::JoinPath(path, "libwebp"),
                                           std::string("cwebp") + platform::kProgramSuffix);
  if (!platform::CanRun(program, error)) {
    *error = "'" + program + "': " + *error;
    return false;
  }
  program_ = program;
  return true;
}

bool Encoders::StartEncoder(const std::string& input, const std::string& output) {
  if (program_.empty()) return false;
  std::string key = platform::SameFileKey(output);
  auto earlier = outputs_.find(key);
  // Two encoders that write one file at once leave it holding parts of both.
  if (earlier != outputs_.end()) {
    while (children_.IsRunning(earlier->second.child)) children_.WaitForOne();
  }
  while (children_.Running() >= limit_) children_.WaitForOne();
  std::string error;
  int child = children_.Start({program_, "-q", "10", input, "-o", output}, &error);
  if (child < 0) {
    Report("cannot start '" + program_ + "' for '" + input + "': " + error);
    return false;
  }
  // Recorded only after a successful start: a failed one leaves the earlier image as the output's
  // holder.
  if (earlier == outputs_.end()) {
    outputs_.emplace(key, Output{input, child});
    return true;
  }
  Report("'" + earlier->second.input + "' has no copy: '" + input + "' has the same output '" +
         output + "'");
  // A third image with this output is then reported against this one, not the first.
  earlier->second = Output{input, child};
  return true;
}
