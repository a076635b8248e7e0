// libtiff loaded by the dynamic linker when first asked for.
#include <dlfcn.h>

#include "tiff_library.h"

namespace {

struct Loaded {
  TiffLibrary library{};
  std::string error;  // "" once every function is found
};

Loaded Load() {
  Loaded loaded;
  // Debian's libtiff6, by its soname.
  void* handle = dlopen("libtiff.so.6", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.error = std::string("cannot load libtiff: ") + dlerror();
    return loaded;
  }
#define WEBPMIRROR_TIFF_TAKE(name)                                                 \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  if (loaded.library.name == nullptr && loaded.error.empty()) {                    \
    loaded.error = "libtiff has no " #name;                                        \
  }
  WEBPMIRROR_TIFF_FUNCTIONS(WEBPMIRROR_TIFF_TAKE)
#undef WEBPMIRROR_TIFF_TAKE
  if (loaded.error.empty()) {
    loaded.library.TIFFSetErrorHandler(nullptr);
    loaded.library.TIFFSetWarningHandler(nullptr);
  }
  // Never closed: the library stays loaded for the rest of the run.
  // cppcheck-suppress resourceLeak
  return loaded;
}

}  // namespace

const TiffLibrary* LoadTiff(std::string* error) {
  static const Loaded loaded = Load();  // once, whichever thread asks first
  if (!loaded.error.empty()) {
    *error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}
