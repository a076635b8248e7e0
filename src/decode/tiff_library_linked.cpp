// libtiff built into the program.
#include "tiff_library.h"

const TiffLibrary* LoadTiff(std::string* /*error*/) {
  // Threads that race here wait until one has filled the table and set the handlers.
  static const TiffLibrary linked = [] {
    TiffLibrary library{};
#define WEBPMIRROR_TIFF_ADDRESS(name) library.name = &::name;
    WEBPMIRROR_TIFF_FUNCTIONS(WEBPMIRROR_TIFF_ADDRESS)
#undef WEBPMIRROR_TIFF_ADDRESS
    library.TIFFSetErrorHandler(nullptr);
    // Handlers are global to libtiff, so one call covers every later open.
    library.TIFFSetWarningHandler(nullptr);
    return library;
  }();
  return &linked;
}
