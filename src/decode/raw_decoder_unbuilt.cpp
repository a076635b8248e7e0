// Where LibRaw is not built in: a raw is named, never read.
#include "raw_decoder.h"

namespace {
const char kNotBuilt[] = "raw photos are not read by this build";
}  // namespace

bool ReadRawFacts(const std::string& /*raw*/, PhotoFacts* facts, std::string* error) {
  facts->format = PhotoFormat::kRaw;
  *error = kNotBuilt;
  return false;
}

bool DecodeRaw(const std::string& /*raw*/, Decoder /*rendering*/, int /*max_side*/,
               bool /*planes_taken*/, Bytes* /*room*/, Image* /*image*/, std::string* error) {
  *error = kNotBuilt;
  return false;
}
