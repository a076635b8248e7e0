// Loaded before libc (LD_PRELOAD) into the program under test: statfs says
// that the folder named by NETWORK_FOLDER, and all below it, is on NFS, so
// that a test can watch a folder as a network one on a local disk.
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/vfs.h>

namespace {

const long kNfsMagic = 0x6969;

bool OnNetwork(const char* path) {
  const char* folder = getenv("NETWORK_FOLDER");
  return folder != nullptr && *folder != '\0' && strncmp(path, folder, strlen(folder)) == 0;
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): libc's names are reserved
extern "C" int statfs(const char* path, struct statfs* facts) {
  using Statfs = int (*)(const char*, struct statfs*);
  static Statfs real = reinterpret_cast<Statfs>(dlsym(RTLD_NEXT, "statfs"));
  int result = real(path, facts);
  if (result == 0 && OnNetwork(path)) facts->f_type = kNfsMagic;
  return result;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int statfs64(const char* path, struct statfs64* facts) {
  using Statfs64 = int (*)(const char*, struct statfs64*);
  static Statfs64 real = reinterpret_cast<Statfs64>(dlsym(RTLD_NEXT, "statfs64"));
  int result = real(path, facts);
  if (result == 0 && OnNetwork(path)) facts->f_type = kNfsMagic;
  return result;
}
