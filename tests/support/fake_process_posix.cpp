#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "fake_process.h"

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

long ProcessId() { return static_cast<long>(getpid()); }

double Age() {
  // Field 22 of its status, after the name in parentheses: clock ticks
  // from the system's start, on the clock that counts time asleep too.
  std::ifstream stat("/proc/self/stat");
  std::string skip;
  std::getline(stat, skip, ')');
  for (int field = 3; field < 22; ++field) stat >> skip;
  long long ticks = 0;
  stat >> ticks;
  struct timespec now = {};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
         static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void SetInputBinary() {}

void Crash() {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  (void)signal(SIGSEGV, SIG_DFL);
  (void)raise(SIGSEGV);
  _exit(139);
}
