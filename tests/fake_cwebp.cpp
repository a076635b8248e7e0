// Stands in for cwebp: records its arguments and when it ran, then writes
// the output file, so that tests can see exactly what the run started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform.h"

static double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
  double start = Now();
  std::string output;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0) output = argv[i + 1];
  }
  if (const char* ms = std::getenv("FAKE_CWEBP_SLEEP_MS")) platform::Pause(std::atoi(ms));
  if (!output.empty()) std::ofstream(output, std::ios::binary) << "webp of " << argv[argc - 3];

  const char* log = std::getenv("FAKE_CWEBP_LOG");
  if (log == nullptr) return 0;
  char name[64];
  std::snprintf(name, sizeof name, "%.0f-%p", start * 1e9, static_cast<void*>(&start));
  std::ofstream record(platform::JoinPath(log, name), std::ios::binary);
  record.precision(17);
  record << start << '\n' << Now() << '\n';
  for (int i = 0; i < argc; ++i) record << argv[i] << '\0';
  return 0;
}
