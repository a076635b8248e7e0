// libheif's functions, as the HEIF decoder calls them: loaded from the
// system's libheif the first time a HEIF photo is met, since loading it
// (with the codecs it brings: libde265, dav1d, aom, x265) costs more than
// the rest of a rerun's start; or, where it is built in, linked.
#ifndef WEBPMIRROR_HEIF_LIBRARY_H_
#define WEBPMIRROR_HEIF_LIBRARY_H_

#include <libheif/heif.h>

#include <string>

#define WEBPMIRROR_HEIF_FUNCTIONS(F)                  \
  F(heif_context_alloc)                               \
  F(heif_context_free)                                \
  F(heif_context_get_primary_image_handle)            \
  F(heif_context_read_from_memory_without_copy)       \
  F(heif_context_set_max_decoding_threads)           \
  F(heif_context_set_maximum_image_size_limit)        \
  F(heif_decode_image)                                \
  F(heif_decoding_options_alloc)                      \
  F(heif_decoding_options_free)                       \
  F(heif_image_get_bits_per_pixel_range)              \
  F(heif_image_get_height)                            \
  F(heif_image_get_plane_readonly)                    \
  F(heif_image_get_width)                             \
  F(heif_image_handle_get_chroma_bits_per_pixel)      \
  F(heif_image_handle_get_color_profile_type)         \
  F(heif_image_handle_get_height)                     \
  F(heif_image_handle_get_ispe_height)                \
  F(heif_image_handle_get_ispe_width)                 \
  F(heif_image_handle_get_list_of_metadata_block_IDs) \
  F(heif_image_handle_get_luma_bits_per_pixel)        \
  F(heif_image_handle_get_metadata)                   \
  F(heif_image_handle_get_metadata_content_type)      \
  F(heif_image_handle_get_metadata_size)              \
  F(heif_image_handle_get_nclx_color_profile)         \
  F(heif_image_handle_get_raw_color_profile)          \
  F(heif_image_handle_get_raw_color_profile_size)     \
  F(heif_image_handle_get_width)                      \
  F(heif_image_handle_has_alpha_channel)              \
  F(heif_image_handle_release)                        \
  F(heif_image_release)                               \
  F(heif_nclx_color_profile_free)

// Each function by its own name.
struct HeifLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): names, not values
#define WEBPMIRROR_HEIF_FIELD(name) decltype(&::name) name;
  WEBPMIRROR_HEIF_FUNCTIONS(WEBPMIRROR_HEIF_FIELD)
#undef WEBPMIRROR_HEIF_FIELD
};

// libheif's functions, loaded once; nullptr with *error set where it cannot
// be loaded, or lacks one.
const HeifLibrary* LoadHeif(std::string* error);

#endif  // WEBPMIRROR_HEIF_LIBRARY_H_
