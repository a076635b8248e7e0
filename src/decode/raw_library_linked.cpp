// LibRaw built into the program.
#include "raw_library.h"

const RawLibrary* LoadRaw(std::string* /*error*/) {
  static const RawLibrary linked = [] {
    // Built without OpenMP: no omp_set_num_threads; its paths are the code
    // page's: no libraw_open_file.
    RawLibrary library{};
#define WEBPMIRROR_RAW_ADDRESS(name) library.name = &::name;
    WEBPMIRROR_RAW_FUNCTIONS(WEBPMIRROR_RAW_ADDRESS)
#undef WEBPMIRROR_RAW_ADDRESS
    return library;
  }();
  return &linked;
}
