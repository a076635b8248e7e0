// libheif loaded by the dynamic linker when first asked for.
#include <dlfcn.h>

#include "heif_library.h"

namespace {

struct Loaded {
  HeifLibrary library{};
  std::string error;  // "" once every function is found
};

Loaded Load() {
  Loaded loaded;
  // Debian's libheif1, by its soname.
  void* handle = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = std::string("cannot load libheif: ") + dlerror();
    return loaded;
  }
#define WEBPMIRROR_HEIF_TAKE(name)                                                 \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (loaded.library.name == nullptr && loaded.error.empty()) {                    \
    loaded.error = "libheif has no " #name;                                        \
  }
  WEBPMIRROR_HEIF_FUNCTIONS(WEBPMIRROR_HEIF_TAKE)
#undef WEBPMIRROR_HEIF_TAKE
  // Never closed: the library stays loaded for the rest of the run.
  // cppcheck-suppress resourceLeak
  return loaded;
}

}  // namespace

const HeifLibrary* LoadHeif(std::string* error) {
  static const Loaded loaded = Load();  // once, whichever thread asks first
  if (!loaded.error.empty()) {
    *error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}
