#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "fake_process.h"

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

long ProcessId() { return static_cast<long>(getpid()); }

void Crash() {
  struct rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  (void)signal(SIGSEGV, SIG_DFL);
  (void)raise(SIGSEGV);
  _exit(139);
}
