#include "encoder.h"

#include <algorithm>
#include <vector>

#include "report.h"

Encoders::Encoders() : limit_(std::max(2, platform::ProcessorCount())) {}

void Encoders::StartEncoder(const std::string& path, const std::string& input,
                            const std::string& output) {
  while (children_.Running() >= limit_) children_.WaitForOne();
  std::string program = platform::JoinPath(platform::JoinPath(path, "libwebp"),
                                           std::string("cwebp") + platform::kProgramSuffix);
  std::string error;
  if (!children_.Start({program, "-q", "10", input, "-o", output}, &error)) {
    Report("cannot start '" + program + "' for '" + input + "': " + error);
  }
}
