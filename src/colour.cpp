/*
 * Both functions build their transform to sRGB afresh from the profile's bytes, and share no
 * state. One runs it over 125 sample colours to see whether any moves by more than one level; the
 * other runs it over the caller's pixels in place. A profile that gives no transform makes both
 * return false.
 */
#include "colour.h"

#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The transform from profile to sRGB, as a browser applies it: relative
// colorimetric. None for a profile that cannot be used.
Transform ToSrgb(const std::string& profile) {
  std::unique_ptr<void, ProfileCloser> from(
      cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  // The transform below reads three channels a pixel, so a profile of any other colour space is
  // turned away here.
  if (!from || cmsGetColorSpace(from.get()) != cmsSigRgbData) return nullptr;
  std::unique_ptr<void, ProfileCloser> srgb(cmsCreate_sRGBProfile());
  // Both profiles close on return: the transform keeps what it needs of them.
  return Transform(cmsCreateTransform(from.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                      INTENT_RELATIVE_COLORIMETRIC, 0));
}

}  // namespace

bool NeedsConverting(const std::string& profile) {
  if (profile.empty()) return false;
  Transform transform = ToSrgb(profile);
  if (!transform) return false;
  // Every mix of 0, 64, 128, 192 and 255 in each channel.
  const uint8_t kLevels[] = {0, 64, 128, 192, 255};
  std::vector<uint8_t> colours;
  for (uint8_t r : kLevels) {
    for (uint8_t g : kLevels) {
      for (uint8_t b : kLevels) colours.insert(colours.end(), {r, g, b});
    }
  }
  std::vector<uint8_t> shown(colours.size());
  cmsDoTransform(transform.get(), colours.data(), shown.data(),
                 static_cast<cmsUInt32Number>(colours.size() / 3));
  for (size_t i = 0; i < colours.size(); ++i) {
    // One level off passes as rounding: 128 shown as 129 does not count, 128 shown as 130 does.
    if (std::abs(colours[i] - shown[i]) > 1) return true;
  }
  return false;
}

bool ConvertToSrgb(const std::string& profile, uint8_t* pixels, size_t count) {
  Transform transform = ToSrgb(profile);
  if (!transform) return false;
  // A million pixels a call: its count is 32 bits.
  const size_t kStep = size_t{1} << 20;
  for (size_t done = 0; done < count; done += kStep) {
    // 2,500,000 pixels go as 1,048,576, again 1,048,576, then 402,848.
    size_t now = count - done < kStep ? count - done : kStep;
    cmsDoTransform(transform.get(), pixels + done * 3, pixels + done * 3,
                   static_cast<cmsUInt32Number>(now));
  }
  return true;
}
