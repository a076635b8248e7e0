#include "plan.h"

#include "upright.h"

namespace {

// Whether a picture of size, as stored, holds a copy of copy, as stored.
bool Holds(Size size, Size copy) { return size.width >= copy.width && size.height >= copy.height; }

void PlanRaw(const PhotoFacts& facts, Size copy, PhotoPlan* plan) {
  plan->handing = Handing::kPicture;
  plan->encoder_reads = false;
  plan->orientation = facts.orientation;
  const Size stored{facts.width, facts.height};
  const bool turned = IsPreviewTurned(facts.preview, stored);
  if (facts.preview != Size{} &&
      Holds(facts.preview, turned ? Size{copy.height, copy.width} : copy)) {
    plan->decoder = Decoder::kRawPreview;
    if (turned) plan->orientation = 1;
    if (facts.other_colours) {
      plan->colour = ColourChange::kFromProfile;
      plan->profile = facts.profile;
    }
    return;
  }
  // LibRaw's half size rounds up.
  const Size half{(stored.width + 1) / 2, (stored.height + 1) / 2};
  plan->decoder = Holds(half, copy) ? Decoder::kRawHalfSize : Decoder::kRawDeveloped;
}

}  // namespace

PhotoPlan PlanOf(const PhotoFacts& facts, int max_side) {
  PhotoPlan plan;
  plan.max_side = max_side;
  const Size stored{facts.width, facts.height};
  const bool smaller = CopySize(stored, max_side) != stored;
  if (smaller) plan.resize = CopySize(stored, max_side);
  switch (facts.format) {
    case PhotoFormat::kHeif:
      plan.handing = Handing::kPicture;
      plan.decoder = Decoder::kHeif;
      plan.colour = ColourChange::kAsDecoded;
      plan.encoder_reads = false;
      break;
    case PhotoFormat::kJpeg:
      // The encoder reads no JPEG cut short; libjpeg-turbo shows what is there.
      if (facts.orientation == 1 && !facts.other_colours && !smaller && !facts.unended) break;
      plan.handing = Handing::kPicture;
      plan.decoder = Decoder::kJpeg;
      plan.orientation = facts.orientation;
      if (facts.other_colours) {
        plan.colour = ColourChange::kFromProfile;
        plan.profile = facts.profile;
      }
      break;
    case PhotoFormat::kRaw:
      PlanRaw(facts, CopySize(stored, max_side), &plan);
      break;
    case PhotoFormat::kPng:
      if (facts.other_colours) plan.handing = Handing::kWithProfile;
      break;
    case PhotoFormat::kOther:
      break;
  }
  return plan;
}
