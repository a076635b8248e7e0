// Starting the cwebp encoder, one process per image.
#ifndef WEBPMIRROR_ENCODER_H_
#define WEBPMIRROR_ENCODER_H_

#include <string>

#include "platform.h"

// The encoders of one run. Thousands of images must not mean thousands of
// processes at once, so a start waits while the machine is full.
class Encoders {
 public:
  Encoders();

  // Starts {path}/libwebp/cwebp -q 10 input -o output and returns without
  // waiting for it to finish. A start that fails is reported.
  void StartEncoder(const std::string& path, const std::string& input, const std::string& output);

 private:
  platform::Children children_;
  int limit_;
};

#endif  // WEBPMIRROR_ENCODER_H_
