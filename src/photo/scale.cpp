#include "scale.h"

#include <webp/encode.h>

#include <cstddef>
#include <cstring>

namespace {

// Copies height rows of width bytes from rows from_stride apart to rows
// to_stride apart.
void CopyRows(const uint8_t* from, int from_stride, int width, int height, uint8_t* to,
              int to_stride) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + ptrdiff_t{1} * y * to_stride, from + ptrdiff_t{1} * y * from_stride,
                static_cast<size_t>(width));
  }
}

}  // namespace

bool ScalePlanes(const uint8_t* const planes[3], const int strides[3], Size from, Size to,
                 uint8_t* scaled) {
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return false;
  // A view on the planes, which the rescaler only reads: copying them into
  // a picture of libwebp's own would take as many megabytes again, each
  // page of them a fault.
  picture.use_argb = 0;
  picture.colorspace = WEBP_YUV420;
  picture.width = from.width;
  picture.height = from.height;
  picture.y = const_cast<uint8_t*>(planes[0]);
  picture.u = const_cast<uint8_t*>(planes[1]);
  picture.v = const_cast<uint8_t*>(planes[2]);
  picture.y_stride = strides[0];
  picture.uv_stride = strides[1];
  // Then the rescaled picture in libwebp's memory, which it frees.
  const bool done = WebPPictureRescale(&picture, to.width, to.height) != 0;
  if (done) {
    const size_t to_luma = size_t{1} * to.width * to.height;
    const int to_half_width = (to.width + 1) / 2, to_half_height = (to.height + 1) / 2;
    const size_t to_half = size_t{1} * to_half_width * to_half_height;
    CopyRows(picture.y, picture.y_stride, to.width, to.height, scaled, to.width);
    CopyRows(picture.u, picture.uv_stride, to_half_width, to_half_height, scaled + to_luma,
             to_half_width);
    CopyRows(picture.v, picture.uv_stride, to_half_width, to_half_height,
             scaled + to_luma + to_half, to_half_width);
  }
  WebPPictureFree(&picture);
  return done;
}
