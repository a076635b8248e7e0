// LibRaw's functions (its C interface), as the raw decoder calls them:
// loaded from the system's LibRaw the first time a raw photo is met, as
// libheif is (heif_library.h); or, where it is built in, linked.
#ifndef WEBPMIRROR_RAW_LIBRARY_H_
#define WEBPMIRROR_RAW_LIBRARY_H_

#include <libraw/libraw.h>

#include <string>

#define WEBPMIRROR_RAW_FUNCTIONS(F) \
  F(libraw_adjust_sizes_info_only)  \
  F(libraw_close)                   \
  F(libraw_dcraw_clear_mem)         \
  F(libraw_dcraw_make_mem_image)    \
  F(libraw_dcraw_process)           \
  F(libraw_init)                    \
  F(libraw_open_buffer)             \
  F(libraw_recycle)                 \
  F(libraw_recycle_datastream)      \
  F(libraw_set_dataerror_handler)   \
  F(libraw_strerror)                \
  F(libraw_unpack)                  \
  F(libraw_unpack_thumb)

// Each function by its own name.
struct RawLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): names, not values
#define WEBPMIRROR_RAW_FIELD(name) decltype(&::name) name;
  WEBPMIRROR_RAW_FUNCTIONS(WEBPMIRROR_RAW_FIELD)
#undef WEBPMIRROR_RAW_FIELD
  // OpenMP's, where LibRaw was built with it (Debian's is): the threads
  // that the calling thread's parallel loops take.
  void (*omp_set_num_threads)(int) = nullptr;
  // LibRaw's own reading of a file, which reads only what it needs of it,
  // where a path is the bytes that name the file; none in the Windows
  // program, whose LibRaw would read a path in the code page, and could
  // find another file by the name that made of it.
  decltype(&::libraw_open_file) libraw_open_file = nullptr;
};

// LibRaw's functions, loaded once; nullptr with *error set where it cannot
// be loaded, or lacks one.
const RawLibrary* LoadRaw(std::string* error);

#endif  // WEBPMIRROR_RAW_LIBRARY_H_
