// Starting the cwebp encoder, one process per image.
#ifndef WEBPMIRROR_ENCODER_H_
#define WEBPMIRROR_ENCODER_H_

#include <string>
#include <unordered_map>

#include "platform.h"

// The encoders of one run. Thousands of images must not mean thousands of
// processes at once, so a start waits while the machine is full.
class Encoders {
 public:
  Encoders();

  // Looks for cwebp in {path}/libwebp. False with *error set when it cannot
  // be run; every start then fails at once, unreported.
  bool Find(const std::string& path, std::string* error);

  // Starts cwebp -q 10 input -o output and returns without waiting for it
  // to finish. False when nothing was started; a failed start is reported,
  // and so is an output that an earlier image of the run had.
  bool StartEncoder(const std::string& input, const std::string& output);

 private:
  struct Output {
    std::string input;  // the image whose encode the output is to hold
    int child;          // the encoder writing it
  };

  platform::Children children_;
  int limit_;
  std::string program_;
  std::unordered_map<std::string, Output> outputs_;  // by platform::SameFileKey
};

#endif  // WEBPMIRROR_ENCODER_H_
