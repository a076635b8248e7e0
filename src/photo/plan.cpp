#include "plan.h"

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
    case PhotoFormat::kPng:
      if (facts.other_colours) plan.handing = Handing::kWithProfile;
      break;
    case PhotoFormat::kOther:
      break;
  }
  return plan;
}
