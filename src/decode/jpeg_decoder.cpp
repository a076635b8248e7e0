#include "jpeg_decoder.h"

#include <turbojpeg.h>

#include <cstring>

#include "turbojpeg_handle.h"

bool DecodeJpeg(const std::string& jpeg, int max_side, bool planes_taken, Bytes* room, Image* image,
                std::string* error) {
  TurboJpeg decoder(tjInitDecompress());
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  auto size = static_cast<unsigned long>(jpeg.size());
  int w = 0, h = 0, subsampling = 0, colours = 0;
  // A warning (bytes between two segments, which libjpeg reads past) is
  // no error: the header is read.
  if (!decoder ||
      (tjDecompressHeader3(decoder.get(), bytes, size, &w, &h, &subsampling, &colours) != 0 &&
       tjGetErrorCode(decoder.get()) != TJERR_WARNING) ||
      w == 0 || h == 0) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  if (uint64_t{1} * w * h > kMostPixels) {
    *error = std::to_string(w) + "x" + std::to_string(h) + " is more than the " +
             std::to_string(kMostPixels) + " pixels of any photo";
    return false;
  }
  const Size stored{w, h};
  const int eighths = EighthsFor(stored, CopySize(stored, max_side));
  const int scaled_w = ScaledSide(w, eighths), scaled_h = ScaledSide(h, eighths);
  if (!FitsMemory(scaled_w, scaled_h, sizeof(void*))) {
    *error = "too large for this 32-bit program's memory";
    return false;
  }
  // Its inks as stored: the colour step makes them sRGB.
  image->cmyk = colours == TJCS_CMYK || colours == TJCS_YCCK;
  // The copies of photos at their own size stay what they have been; the
  // encoder reads planes of a WebP file's size at most.
  image->yuv = !image->cmyk && planes_taken && eighths < 8 && subsampling == TJSAMP_420 &&
               scaled_w % 2 == 0 && scaled_h % 2 == 0 && scaled_w <= kMostSide &&
               scaled_h <= kMostSide;
  image->width = scaled_w;
  image->height = scaled_h;
  image->photo_width = w;
  image->photo_height = h;
  image->channels = image->cmyk ? 4 : 3;
  // A warning (a file cut short, say) still gives the pixels the encoder
  // would have read. At a scale, its own size picks it.
  int status = 0;
  if (image->yuv) {
    // At an even size, TurboJPEG's planes are the encoder's: no padding.
    const size_t luma = size_t{1} * scaled_w * scaled_h;
    image->pixels = Room(room, luma * 3 / 2);
    unsigned char* planes[3] = {image->pixels, image->pixels + luma, image->pixels + luma * 5 / 4};
    status =
        tjDecompressToYUVPlanes(decoder.get(), bytes, size, planes, scaled_w, nullptr, scaled_h, 0);
  } else {
    image->pixels = Room(room, size_t{1} * image->channels * scaled_w * scaled_h);
    status = tjDecompress2(decoder.get(), bytes, size, image->pixels, scaled_w, 0, scaled_h,
                           image->cmyk ? TJPF_CMYK : TJPF_RGB, 0);
  }
  if (status != 0 && tjGetErrorCode(decoder.get()) != TJERR_WARNING) {
    *error = tjGetErrorStr2(decoder.get());
    return false;
  }
  // libjpeg's own warning, which fills in the rest of the image.
  image->cut_short =
      status != 0 && std::strstr(tjGetErrorStr2(decoder.get()), "Premature end of JPEG file");
  return true;
}
