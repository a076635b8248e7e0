// LibRaw built into the program.
#include "raw_library.h"

const RawLibrary* LoadRaw(std::string* /*error*/) {
#define WEBPMIRROR_RAW_ADDRESS(name) &::name,
  // Built without OpenMP.
  static const RawLibrary linked = {WEBPMIRROR_RAW_FUNCTIONS(WEBPMIRROR_RAW_ADDRESS) nullptr};
#undef WEBPMIRROR_RAW_ADDRESS
  return &linked;
}
