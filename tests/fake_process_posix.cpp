#include <unistd.h>

#include "fake_process.h"

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

long ProcessId() { return static_cast<long>(getpid()); }
