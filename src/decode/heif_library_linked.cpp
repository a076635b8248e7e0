// libheif built into the program.
#include "heif_library.h"

const HeifLibrary* LoadHeif(std::string* /*error*/) {
#define WEBPMIRROR_HEIF_ADDRESS(name) &::name,
  static const HeifLibrary linked = {WEBPMIRROR_HEIF_FUNCTIONS(WEBPMIRROR_HEIF_ADDRESS)};
#undef WEBPMIRROR_HEIF_ADDRESS
  return &linked;
}
