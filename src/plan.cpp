/*
 * Chooses from a photo's format, orientation and colours how it is handed on; each case sets only
 * what differs from PhotoPlan's defaults.
 */
#include "plan.h"

PhotoPlan PlanOf(const PhotoFacts& facts) {
  PhotoPlan plan;
  switch (facts.format) {
    case PhotoFormat::kHeif:
      plan.handing = Handing::kPicture;
      plan.decoder = Decoder::kHeif;
      plan.colour = ColourChange::kAsDecoded;
      plan.encoder_reads = false;
      break;
    case PhotoFormat::kJpeg:
      // Orientation 1 without other colours keeps the defaults; orientation 6, say, goes on to be
      // decoded to a picture.
      if (facts.orientation == 1 && !facts.other_colours) break;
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
