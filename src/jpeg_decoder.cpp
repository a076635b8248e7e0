#include "jpeg_decoder.h"

#include <turbojpeg.h>

#include "turbojpeg_handle.h"

bool DecodeJpeg(const std::string& jpeg, Bytes* room, Image* image, std::string* error) {
  TurboJpeg decoder(tjInitDecompress());
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  auto size = static_cast<unsigned long>(jpeg.size());
  int w = 0, h = 0, subsampling = 0, colours = 0;
  if (!decoder ||
      tjDecompressHeader3(decoder.get(), bytes, size, &w, &h, &subsampling, &colours) != 0) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  // A larger photo fails in the encoder as it always did, and is not
  // decoded here first.
  if (w > kMostSide || h > kMostSide) {
    *error = "larger than a WebP file can be";
    return false;
  }
  uint8_t* rgb = Room(room, size_t{3} * w * h);
  // A warning (a file cut short, say) still gives the pixels the encoder
  // would have read.
  if (tjDecompress2(decoder.get(), bytes, size, rgb, w, 0, h, TJPF_RGB, 0) != 0 &&
      tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  image->width = w;
  image->height = h;
  image->channels = 3;
  image->pixels = rgb;
  return true;
}
