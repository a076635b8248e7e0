// libtiff's functions, as the reader of a raw's TIFF previews calls them:
// loaded from the system's libtiff the first time a raw that LibRaw cannot
// read is met, as LibRaw is (raw_library.h); or, where it is built in,
// linked. Loaded, it has said nothing of what it meets on any console.
#ifndef WEBPMIRROR_TIFF_LIBRARY_H_
#define WEBPMIRROR_TIFF_LIBRARY_H_

#include <tiffio.h>

#include <string>

#define WEBPMIRROR_TIFF_FUNCTIONS(F) \
  F(TIFFClientOpen)                  \
  F(TIFFClose)                       \
  F(TIFFCurrentDirOffset)            \
  F(TIFFGetField)                    \
  F(TIFFIsTiled)                     \
  F(TIFFNumberOfStrips)              \
  F(TIFFReadDirectory)               \
  F(TIFFReadRawStrip)                \
  F(TIFFReadScanline)                \
  F(TIFFScanlineSize)                \
  F(TIFFSetErrorHandler)             \
  F(TIFFSetSubDirectory)             \
  F(TIFFSetWarningHandler)

// Each function by its own name.
struct TiffLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): names, not values
#define WEBPMIRROR_TIFF_FIELD(name) decltype(&::name) name;
  WEBPMIRROR_TIFF_FUNCTIONS(WEBPMIRROR_TIFF_FIELD)
#undef WEBPMIRROR_TIFF_FIELD
};

// libtiff's functions, loaded once, its errors and warnings silenced;
// nullptr with *error set where it cannot be loaded, or lacks one.
const TiffLibrary* LoadTiff(std::string* error);

#endif  // WEBPMIRROR_TIFF_LIBRARY_H_
