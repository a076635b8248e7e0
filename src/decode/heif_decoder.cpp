#include "heif_decoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "exif_copy.h"
#include "heif_library.h"
#include "turbojpeg_handle.h"

namespace {

// Each holds the library that made what it frees.
struct ContextFreer {
  const HeifLibrary* heif;
  void operator()(heif_context* context) const { heif->heif_context_free(context); }
};
struct HandleReleaser {
  const HeifLibrary* heif;
  void operator()(heif_image_handle* handle) const { heif->heif_image_handle_release(handle); }
};
struct ImageReleaser {
  const HeifLibrary* heif;
  void operator()(heif_image* image) const { heif->heif_image_release(image); }
};
struct OptionsFreer {
  const HeifLibrary* heif;
  void operator()(heif_decoding_options* options) const {
    heif->heif_decoding_options_free(options);
  }
};

// What the photo says of its colours: a profile, or nclx; none is sRGB.
ColourSpace ColoursOf(const HeifLibrary& heif, heif_image_handle* handle) {
  ColourSpace colours;
  switch (heif.heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
      std::string profile(heif.heif_image_handle_get_raw_color_profile_size(handle), '\0');
      if (!profile.empty() &&
          heif.heif_image_handle_get_raw_color_profile(handle, profile.data()).code ==
              heif_error_Ok) {
        colours.profile = profile;
      }
      break;
    }
    case heif_color_profile_type_nclx: {
      heif_color_profile_nclx* nclx = nullptr;
      if (heif.heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok) {
        colours.primaries = nclx->color_primaries;
        colours.transfer = nclx->transfer_characteristics;
      }
      heif.heif_nclx_color_profile_free(nclx);
      break;
    }
    default:
      break;
  }
  return colours;
}

// The primary image's Exif item as a photo's EXIF block: the item says
// where in it the TIFF header is. "" for none, or one that points past
// its end.
std::string ExifOf(const HeifLibrary& heif, heif_image_handle* handle) {
  heif_item_id id = 0;
  if (heif.heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return "";
  std::string item(heif.heif_image_handle_get_metadata_size(handle, id), '\0');
  if (item.size() < 4 ||
      heif.heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok) {
    return "";
  }
  const auto byte = [&item](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(item[at]));
  };
  const uint32_t offset = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  if (offset >= item.size() - 4) return "";
  std::string tiff = item.substr(4 + offset);
  // Some writers count the JPEG's "Exif\0\0" in, some leave it before.
  if (tiff.compare(0, 6, std::string("Exif\0\0", 6)) == 0) tiff.erase(0, 6);
  return AsPhotoExif(tiff);
}

// The primary image's XMP: its first "mime" item of XMP's content type.
std::string XmpOf(const HeifLibrary& heif, heif_image_handle* handle) {
  heif_item_id ids[8];
  const int count = heif.heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids, 8);
  for (int i = 0; i < count; ++i) {
    const char* type = heif.heif_image_handle_get_metadata_content_type(handle, ids[i]);
    if (type == nullptr || std::string(type) != "application/rdf+xml") continue;
    std::string item(heif.heif_image_handle_get_metadata_size(handle, ids[i]), '\0');
    if (heif.heif_image_handle_get_metadata(handle, ids[i], item.data()).code != heif_error_Ok) {
      return "";
    }
    return item;
  }
  return "";
}

// Whether libheif's planes of the photo are JPEG's YCbCr: BT.601's matrix
// in full range, which it takes where the photo says nothing.
bool IsJpegYcbcr(const HeifLibrary& heif, heif_image_handle* handle) {
  heif_color_profile_nclx* nclx = nullptr;
  // An error may come with the code points it could not name, to be freed.
  heif.heif_image_handle_get_nclx_color_profile(handle, &nclx);
  if (nclx == nullptr) return true;
  bool jpeg = (nclx->matrix_coefficients == heif_matrix_coefficients_ITU_R_BT_601_6 ||
               nclx->matrix_coefficients == heif_matrix_coefficients_ITU_R_BT_470_6_System_B_G) &&
              nclx->full_range_flag != 0;
  heif.heif_nclx_color_profile_free(nclx);
  return jpeg;
}

// The photo's planes as libheif decodes them, 8 bits and 4:2:0, its size
// even both ways: as they are where its colours are sRGB's, else made RGB
// by TurboJPEG, faster than libheif's own conversion.
bool DecodePlanes(const HeifLibrary& heif, heif_image_handle* handle, Bytes* room, Image* image,
                  std::string* error) {
  std::unique_ptr<heif_decoding_options, OptionsFreer> options(heif.heif_decoding_options_alloc(),
                                                               OptionsFreer{&heif});
  heif_image* made = nullptr;
  heif_error status =
      heif.heif_decode_image(handle, &made, heif_colorspace_YCbCr, heif_chroma_420, options.get());
  std::unique_ptr<heif_image, ImageReleaser> decoded(made, ImageReleaser{&heif});
  if (status.code != heif_error_Ok) {
    *error = status.message;
    return false;
  }
  const heif_channel kChannels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
  const unsigned char* planes[3];
  int strides[3], widths[3], heights[3];
  for (int plane = 0; plane < 3; ++plane) {
    planes[plane] =
        heif.heif_image_get_plane_readonly(decoded.get(), kChannels[plane], &strides[plane]);
    widths[plane] = heif.heif_image_get_width(decoded.get(), kChannels[plane]);
    heights[plane] = heif.heif_image_get_height(decoded.get(), kChannels[plane]);
    if (planes[plane] == nullptr) {
      *error = "libheif gave no pixels";
      return false;
    }
  }
  const int width = widths[0], height = heights[0];
  if (width > kMostSide || height > kMostSide || width % 2 != 0 || height % 2 != 0 ||
      widths[1] != width / 2 || heights[1] != height / 2 || widths[2] != width / 2 ||
      heights[2] != height / 2) {
    *error = "libheif gave planes of another size";
    return false;
  }
  image->width = image->photo_width = width;
  image->height = image->photo_height = height;
  if (NeedsConverting(image->colours)) {
    image->channels = 3;
    image->pixels = Room(room, size_t{3} * width * height);
    TurboJpeg converter(tjInitDecompress());
    if (!converter || tjDecodeYUVPlanes(converter.get(), planes, strides, TJSAMP_420, image->pixels,
                                        width, 0, height, TJPF_RGB, 0) != 0) {
      *error = tjGetErrorStr2(converter.get());
      return false;
    }
    return true;
  }
  image->yuv = true;
  image->pixels = Room(room, size_t{1} * width * height * 3 / 2);
  uint8_t* to = image->pixels;
  for (int plane = 0; plane < 3; ++plane) {
    for (int y = 0; y < heights[plane]; ++y, to += widths[plane]) {
      const uint8_t* from = planes[plane] + static_cast<size_t>(strides[plane]) * y;
      std::copy(from, from + widths[plane], to);
    }
  }
  return true;
}

}  // namespace

bool DecodeHeif(const std::string& photo, int threads, Bytes* room, Image* image,
                std::string* error) {
  const HeifLibrary* library = LoadHeif(error);
  if (library == nullptr) return false;
  const HeifLibrary& heif = *library;
  std::unique_ptr<heif_context, ContextFreer> context(heif.heif_context_alloc(),
                                                      ContextFreer{&heif});
  if (!context) {
    *error = "cannot start libheif";
    return false;
  }
  // libheif refuses a larger image itself before it makes anything of it.
  // Its limit is on each side of every image it reads, overlays' and
  // grids' too: at JPEG's own 65500, one file of a kilobyte has it
  // allocate gigabytes, so a HEIF panorama has no copy.
  heif.heif_context_set_maximum_image_size_limit(context.get(), kMostSide);
  heif.heif_context_set_max_decoding_threads(context.get(), threads);
  heif_error status = heif.heif_context_read_from_memory_without_copy(context.get(), photo.data(),
                                                                      photo.size(), nullptr);
  heif_image_handle* primary = nullptr;
  if (status.code == heif_error_Ok) {
    status = heif.heif_context_get_primary_image_handle(context.get(), &primary);
  }
  std::unique_ptr<heif_image_handle, HandleReleaser> handle(primary, HandleReleaser{&heif});
  if (status.code != heif_error_Ok) {
    *error = status.message;
    return false;
  }
  // As stored and as shown: a crop only makes it smaller, a turn swaps them.
  const int width = heif.heif_image_handle_get_width(handle.get());
  const int height = heif.heif_image_handle_get_height(handle.get());
  if (width > kMostSide || height > kMostSide ||
      heif.heif_image_handle_get_ispe_width(handle.get()) > kMostSide ||
      heif.heif_image_handle_get_ispe_height(handle.get()) > kMostSide) {
    *error = "larger than a WebP file can be";
    return false;
  }
  if (!FitsMemory(width, height, sizeof(void*))) {
    *error = "too large for this 32-bit program's memory";
    return false;
  }
  const bool alpha = heif.heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const bool deep = heif.heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8 ||
                    heif.heif_image_handle_get_chroma_bits_per_pixel(handle.get()) > 8;
  image->colours = ColoursOf(heif, handle.get());
  image->exif = ExifOf(heif, handle.get());
  image->xmp = XmpOf(heif, handle.get());
  if (!alpha && !deep && width % 2 == 0 && height % 2 == 0 && IsJpegYcbcr(heif, handle.get())) {
    return DecodePlanes(heif, handle.get(), room, image, error);
  }
  heif_chroma chroma =
      deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  std::unique_ptr<heif_decoding_options, OptionsFreer> options(heif.heif_decoding_options_alloc(),
                                                               OptionsFreer{&heif});
  heif_image* made = nullptr;
  status = heif.heif_decode_image(handle.get(), &made, heif_colorspace_RGB, chroma, options.get());
  std::unique_ptr<heif_image, ImageReleaser> decoded(made, ImageReleaser{&heif});
  if (status.code != heif_error_Ok) {
    *error = status.message;
    return false;
  }
  int stride = 0;
  const uint8_t* rows =
      heif.heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  const int bits =
      heif.heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved);
  image->width = heif.heif_image_get_width(decoded.get(), heif_channel_interleaved);
  image->height = heif.heif_image_get_height(decoded.get(), heif_channel_interleaved);
  if (rows == nullptr || image->width > kMostSide || image->height > kMostSide) {
    *error = "libheif gave no pixels";
    return false;
  }
  image->photo_width = image->width;
  image->photo_height = image->height;
  image->channels = alpha ? 4 : 3;
  const size_t row_bytes = size_t{1} * image->width * image->channels;
  image->pixels = Room(room, row_bytes * image->height);
  for (int y = 0; y < image->height; ++y) {
    const uint8_t* from = rows + static_cast<size_t>(stride) * y;
    uint8_t* to = image->pixels + row_bytes * y;
    if (!deep) {
      std::copy(from, from + row_bytes, to);
      continue;
    }
    // Little-endian samples of two bytes.
    for (size_t i = 0; i < row_bytes; ++i)
      to[i] = To8Bits(from[2 * i] | from[2 * i + 1] << 8, bits);
  }
  return true;
}
