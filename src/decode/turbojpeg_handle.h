// A TurboJPEG handle that is destroyed with its owner.
#ifndef WEBPMIRROR_TURBOJPEG_HANDLE_H_
#define WEBPMIRROR_TURBOJPEG_HANDLE_H_

#include <turbojpeg.h>

#include <memory>

struct TurboJpegCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpeg = std::unique_ptr<void, TurboJpegCloser>;

#endif  // WEBPMIRROR_TURBOJPEG_HANDLE_H_
