/*
 * Settles what one copy is to be before its encoder starts. OrderCopy takes the request, the file
 * versions and the photo's facts through the plan into a CopyOrder. Where the plan hands over the
 * photo as stored, it also makes the finished metadata, with MetadataXmp, and lets NoteScaled tell
 * of a reduced size. For a picture it keeps only the parts that metadata is made from.
 */
#include "order.h"

#include <algorithm>

#include "picture.h"
#include "report.h"

namespace {

// The encoder's arguments that have it read photo as stored, as plan says.
std::vector<std::string> AsStored(const std::string& photo, const PhotoPlan& plan) {
  std::vector<std::string> reading = {photo};
  // Inserted at the front, so the arguments run: -metadata icc, the photo, then what resizing
  // needs.
  if (plan.handing == Handing::kWithProfile) reading.insert(reading.begin(), {"-metadata", "icc"});
  for (const std::string& arg : ResizingTo(plan.resize)) reading.push_back(arg);
  return reading;
}

}  // namespace

std::string MetadataXmp(const std::string& photo, const Description& description,
                        ExifChoice choice) {
  std::string problem;
  std::string xmp = CopyXmp(description, choice, &problem);
  if (!problem.empty()) {
    Report("'" + photo + "': cannot read " + problem + ": its copy is made without it");
  }
  return xmp;
}

void NoteScaled(const std::string& photo, Size stored, Size copy, int max_side) {
  // With a max_side the user asked for a smaller copy, so it needs no notice.
  if (max_side != 0 || copy == stored) return;
  auto text = [](Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
  };
  Notice("'" + photo + "' is " + text(stored) + ", more than a WebP file's " +
         std::to_string(kMostSide) + " pixels a side: its copy is " + text(copy));
}

CopyOrder OrderCopy(const CopyRequest& request) {
  CopyOrder order;
  order.photo = request.photo;
  order.copy = request.copy;
  order.quality = request.quality;
  order.metadata = request.metadata;
  order.version = platform::VersionOf(request.photo);
  order.modified = order.version.modified;
  if (!request.sidecar.empty()) {
    // Its copy is as new as the later of the two, so that --update sees
    // either change: it may change the photo's rating.
    platform::FileVersion sidecar = platform::VersionOf(request.sidecar);
    order.modified = std::max(order.modified, sidecar.modified);
    // With kNone the sidecar's time still counts, but its XMP is not read.
    if (request.metadata != ExifChoice::kNone) {
      order.description.sidecar = SidecarXmpOf(request.sidecar, sidecar.size);
    }
  }
  PhotoFacts facts = FactsOf(request.photo);
  order.plan = PlanOf(facts, request.max_side);
  order.as_stored = AsStored(request.photo, order.plan);
  // Moved out only after PlanOf has used the facts whole.
  order.description.xmp = std::move(facts.xmp);
  order.description.photoshop = std::move(facts.photoshop);
  order.exif = std::move(facts.exif);
  if (order.plan.handing != Handing::kPicture) {
    const Size stored{facts.width, facts.height};
    const Size copy = CopySize(stored, request.max_side);
    NoteScaled(request.photo, stored, copy, request.max_side);
    // Needs the EXIF and description filled in above, and the copy's size rather than the stored
    // one.
    order.stored_metadata = {CopyExif(order.exif, order.metadata, copy),
                             MetadataXmp(request.photo, order.description, order.metadata)};
  }
  return order;
}
