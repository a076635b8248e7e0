/*
 * Turns a photo's facts into a plan without reading its pixels. PlanOf starts from PhotoPlan's
 * defaults, the photo handed over as stored, and each format's case changes only the fields it
 * needs. A raw goes on to PlanRaw, which needs max_side set already and takes the embedded preview
 * where that is large enough, else a development.
 */
#include "plan.h"

#include "upright.h"

namespace {

void PlanRaw(const PhotoFacts& facts, PhotoPlan* plan) {
  plan->handing = Handing::kPicture;
  plan->encoder_reads = false;
  plan->orientation = facts.orientation;
  const Size stored{facts.width, facts.height};
  plan->developed = stored;
  plan->development = RawDevelopment(stored, plan->max_side);
  // The development stays in the plan even where the preview replaces it as decoder, to fall back
  // on.
  plan->decoder = plan->development;
  if (PreviewHolds(facts.preview, stored, plan->max_side)) {
    plan->decoder = Decoder::kRawPreview;
    plan->preview_least = CopySize(stored, plan->max_side);
    // The raw's orientation would turn a preview that is stored turned a second time.
    if (IsPreviewTurned(facts.preview, stored)) plan->orientation = 1;
    // Set for the preview alone: a developed raw keeps kNone.
    if (facts.other_colours) {
      plan->colour = ColourChange::kFromProfile;
      plan->profile = facts.profile;
    }
  }
}

}  // namespace

bool PreviewHolds(Size preview, Size stored, int max_side) {
  const Size copy = CopySize(stored, max_side);
  const bool turned = IsPreviewTurned(preview, stored);
  // An empty preview never holds. For a turned one the copy's sides are swapped: a copy of 3000 x
  // 2000 needs a preview of at least 2000 x 3000.
  return preview != Size{} && Holds(preview, turned ? Size{copy.height, copy.width} : copy);
}

Decoder RawDevelopment(Size stored, int max_side) {
  // LibRaw's half size rounds up.
  const Size half{(stored.width + 1) / 2, (stored.height + 1) / 2};
  return Holds(half, CopySize(stored, max_side)) ? Decoder::kRawHalfSize : Decoder::kRawDeveloped;
}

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
      if (facts.orientation == 1 && !facts.other_colours && !smaller && !facts.unended &&
          !facts.cmyk) {
        break;
      }
      plan.handing = Handing::kPicture;
      plan.decoder = Decoder::kJpeg;
      plan.orientation = facts.orientation;
      // Asked before other_colours, so a CMYK JPEG with both set goes through kFromCmyk.
      if (facts.cmyk) {
        plan.colour = ColourChange::kFromCmyk;
        plan.profile = facts.profile;
        plan.inverted = facts.inverted;
        plan.encoder_reads = false;
      } else if (facts.other_colours) {
        plan.colour = ColourChange::kFromProfile;
        plan.profile = facts.profile;
      }
      break;
    case PhotoFormat::kRaw:
      PlanRaw(facts, &plan);
      break;
    case PhotoFormat::kPng:
      if (facts.other_colours) plan.handing = Handing::kWithProfile;
      break;
    case PhotoFormat::kOther:
      break;
  }
  return plan;
}
