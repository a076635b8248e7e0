// libheif built into the program.
#include "heif_library.h"

const HeifLibrary* LoadHeif(std::string* /*error*/) {
  // Filled in once, on the first call, even when threads race; nothing here fails, so error stays
  // untouched.
  static const HeifLibrary linked = [] {
    HeifLibrary library{};
#define WEBPMIRROR_HEIF_ADDRESS(name) library.name = &::name;
    WEBPMIRROR_HEIF_FUNCTIONS(WEBPMIRROR_HEIF_ADDRESS)
#undef WEBPMIRROR_HEIF_ADDRESS
    return library;
  }();
  return &linked;
}
