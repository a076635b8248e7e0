// LibRaw built into the program.
#include "raw_library.h"

const RawLibrary* LoadRaw(std::string* /*error*/) {
  static const RawLibrary linked = [] {
    RawLibrary library{};  // built without OpenMP: no omp_set_num_threads
#define WEBPMIRROR_RAW_ADDRESS(name) library.name = &::name;
    WEBPMIRROR_RAW_FUNCTIONS(WEBPMIRROR_RAW_ADDRESS)
#undef WEBPMIRROR_RAW_ADDRESS
    return library;
  }();
  return &linked;
}
