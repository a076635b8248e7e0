// LibRaw loaded by the dynamic linker when first asked for.
#include <dlfcn.h>

#include "raw_library.h"

namespace {

struct Loaded {
  RawLibrary library{};
  std::string error;  // "" once every function is found
};

Loaded Load() {
  Loaded loaded;
  // Debian's libraw20, by its soname: its build for threads.
  void* handle = dlopen("libraw_r.so.20", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = std::string("cannot load LibRaw: ") + dlerror();
    return loaded;
  }
#define WEBPMIRROR_RAW_TAKE(name)                                                  \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (loaded.library.name == nullptr && loaded.error.empty()) {                    \
    loaded.error = "LibRaw has no " #name;                                         \
  }
  WEBPMIRROR_RAW_FUNCTIONS(WEBPMIRROR_RAW_TAKE)
#undef WEBPMIRROR_RAW_TAKE
  // From the OpenMP runtime it brings, where it has one.
  loaded.library.omp_set_num_threads =
      reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_num_threads"));
  loaded.library.libraw_open_file =
      reinterpret_cast<decltype(&::libraw_open_file)>(dlsym(handle, "libraw_open_file"));
  // Never closed: the library stays loaded for the rest of the run.
  // cppcheck-suppress resourceLeak
  return loaded;
}

}  // namespace

const RawLibrary* LoadRaw(std::string* error) {
  static const Loaded loaded = Load();  // once, whichever thread asks first
  if (!loaded.error.empty()) {
    *error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}
