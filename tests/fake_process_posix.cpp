#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "fake_process.h"

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

long ProcessId() { return static_cast<long>(getpid()); }

double CreatedAt() {
  // Field 22 of its status, after the name in parentheses: clock ticks
  // since the system started.
  std::ifstream stat("/proc/self/stat");
  std::string skip;
  std::getline(stat, skip, ')');
  for (int field = 3; field < 22; ++field) stat >> skip;
  long long ticks = 0;
  stat >> ticks;
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Crash() {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  (void)signal(SIGSEGV, SIG_DFL);
  (void)raise(SIGSEGV);
  _exit(139);
}
