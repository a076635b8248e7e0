// libFuzzer: the raw reader on any bytes, as a photo's file could hold:
// LibRaw's facts of it, its preview, and its development at half size;
// and libtiff's previews of a TIFF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plan.h"
#include "raw_decoder.h"
#include "tiff_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  PhotoFacts facts;
  std::string error;
  Bytes room;
  Image image;
  // What libtiff finds in a TIFF raw that LibRaw cannot read.
  if (IsTiff(raw)) {
    std::string kind;
    DecodeTiffPreview(raw, 64, false, &room, &image, &kind);
  }
  if (!ReadRawFacts(raw, &facts, &error)) return 0;
  // Its preview, whatever the plan would take, as a small copy's.
  PhotoPlan preview = PlanOf(facts, 64);
  preview.decoder = Decoder::kRawPreview;
  preview.preview_least = CopySize(preview.developed, 64);
  DecodeRaw(raw, preview, false, &room, &image, &error);
  // A development takes seconds of a large one: the small ones only.
  if (int64_t{facts.width} * facts.height <= 1 << 20) {
    PhotoPlan half;
    half.decoder = half.development = Decoder::kRawHalfSize;
    DecodeRaw(raw, half, false, &room, &image, &error);
  }
  return 0;
}
