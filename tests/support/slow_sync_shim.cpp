// Loaded before libc (LD_PRELOAD) into the program under test: each
// fdatasync takes SLOW_SYNC_MS milliseconds more, as a disk slow to flush
// its writes does, so that a test can see what waits for a copy's disk.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <time.h>

extern "C" int fdatasync(int fd) {
  using Sync = int (*)(int);
  static Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
  const char* ms = getenv("SLOW_SYNC_MS");
  if (ms != nullptr) {
    const long wait = strtol(ms, nullptr, 10);
    struct timespec left = {wait / 1000, (wait % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
  return real(fd);
}
