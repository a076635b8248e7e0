#include "colour.h"

#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;
struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};

// H.273's primaries, as x and y of red, green and blue, then of white.
struct Primaries {
  int code;
  double red[2], green[2], blue[2], white[2];
};
const Primaries kPrimaries[] = {
    {1, {0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, {0.3127, 0.3290}},   // BT.709, sRGB
    {5, {0.640, 0.330}, {0.290, 0.600}, {0.150, 0.060}, {0.3127, 0.3290}},   // BT.601 625
    {6, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {0.3127, 0.3290}},   // BT.601 525
    {7, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {0.3127, 0.3290}},   // SMPTE 240M
    {9, {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {0.3127, 0.3290}},   // BT.2020
    {11, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.314, 0.351}},    // DCI-P3
    {12, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}},  // Display P3
};

// H.273's transfer as Little CMS's parametric curve of type 4, which gives
// the light of a level x: (a x + b) ^ g above d, c x below. None: unknown.
bool TransferOf(int code, double parameters[5]) {
  const double kSrgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  const double kBt709[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
  const double kLinear[5] = {1, 1, 0, 1, 0};
  const double kGamma22[5] = {2.2, 1, 0, 1, 0};
  const double kGamma28[5] = {2.8, 1, 0, 1, 0};
  const double* curve = nullptr;
  switch (code) {
    case 2:  // unspecified: taken for sRGB's, as a viewer does
    case 13:
      curve = kSrgb;
      break;
    case 1:
    case 6:
    case 14:
    case 15:
      curve = kBt709;
      break;
    case 8:
      curve = kLinear;
      break;
    case 4:
      curve = kGamma22;
      break;
    case 5:
      curve = kGamma28;
      break;
    default:
      return false;
  }
  for (int i = 0; i < 5; ++i) parameters[i] = curve[i];
  return true;
}

// The profile that code points describe; none for those it does not know.
Profile ProfileOf(int primaries_code, int transfer_code) {
  if (primaries_code == 2) primaries_code = 1;  // unspecified
  const Primaries* primaries = nullptr;
  for (const Primaries& known : kPrimaries) {
    if (known.code == primaries_code) primaries = &known;
  }
  double parameters[5];
  if (primaries == nullptr || !TransferOf(transfer_code, parameters)) return nullptr;
  std::unique_ptr<cmsToneCurve, CurveFreer> curve(
      cmsBuildParametricToneCurve(nullptr, 4, parameters));
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  const cmsCIExyY white = {primaries->white[0], primaries->white[1], 1};
  const cmsCIExyYTRIPLE rgb = {{primaries->red[0], primaries->red[1], 1},
                               {primaries->green[0], primaries->green[1], 1},
                               {primaries->blue[0], primaries->blue[1], 1}};
  return Profile(cmsCreateRGBProfile(&white, &rgb, curves));
}

// The transform from colours to sRGB, as a browser applies it: relative
// colorimetric; an alpha after the colours is copied. None for colours
// that cannot be used.
Transform ToSrgb(const ColourSpace& colours, int channels) {
  Profile from(
      colours.profile.empty()
          ? ProfileOf(colours.primaries, colours.transfer)
          : Profile(cmsOpenProfileFromMem(colours.profile.data(),
                                          static_cast<cmsUInt32Number>(colours.profile.size()))));
  if (!from || cmsGetColorSpace(from.get()) != cmsSigRgbData) return nullptr;
  Profile srgb(cmsCreate_sRGBProfile());
  cmsUInt32Number format = channels == 4 ? TYPE_RGBA_8 : TYPE_RGB_8;
  return Transform(cmsCreateTransform(from.get(), format, srgb.get(), format,
                                      INTENT_RELATIVE_COLORIMETRIC,
                                      channels == 4 ? cmsFLAGS_COPY_ALPHA : 0));
}

}  // namespace

bool NeedsConverting(const ColourSpace& colours) {
  if (colours.profile.empty() && colours.primaries <= 2 &&
      (colours.transfer == 13 || colours.transfer == 2)) {
    return false;
  }
  Transform transform = ToSrgb(colours, 3);
  if (!transform) return false;
  // Every mix of 0, 64, 128, 192 and 255 in each channel.
  const uint8_t kLevels[] = {0, 64, 128, 192, 255};
  std::vector<uint8_t> mixes;
  for (uint8_t r : kLevels) {
    for (uint8_t g : kLevels) {
      for (uint8_t b : kLevels) mixes.insert(mixes.end(), {r, g, b});
    }
  }
  std::vector<uint8_t> shown(mixes.size());
  cmsDoTransform(transform.get(), mixes.data(), shown.data(),
                 static_cast<cmsUInt32Number>(mixes.size() / 3));
  for (size_t i = 0; i < mixes.size(); ++i) {
    if (std::abs(mixes[i] - shown[i]) > 1) return true;
  }
  return false;
}

std::string AdobeRgbProfile() {
  // Its primaries and white, and a gamma of 563/256, as Adobe publishes
  // them for Adobe RGB (1998).
  std::unique_ptr<cmsToneCurve, CurveFreer> curve(cmsBuildGamma(nullptr, 563.0 / 256));
  if (!curve) return "";
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  const cmsCIExyY white = {0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE rgb = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  Profile profile(cmsCreateRGBProfile(&white, &rgb, curves));
  cmsUInt32Number size = 0;
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size)) return "";
  std::string bytes(size, '\0');
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return "";
  return bytes;
}

bool ConvertCmykToSrgb(const std::string& profile, bool inverted, const uint8_t* cmyk, size_t count,
                       uint8_t* rgb) {
  Profile from(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  if (!from || cmsGetColorSpace(from.get()) != cmsSigCmykData) return false;
  Profile srgb(cmsCreate_sRGBProfile());
  Transform transform(cmsCreateTransform(from.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                                         srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0));
  if (!transform) return false;
  // A million pixels a call: its count is 32 bits.
  const size_t kStep = size_t{1} << 20;
  for (size_t done = 0; done < count; done += kStep) {
    size_t now = count - done < kStep ? count - done : kStep;
    cmsDoTransform(transform.get(), cmyk + done * 4, rgb + done * 3,
                   static_cast<cmsUInt32Number>(now));
  }
  return true;
}

bool ConvertToSrgb(const ColourSpace& colours, uint8_t* pixels, size_t count, int channels) {
  Transform transform = ToSrgb(colours, channels);
  if (!transform) return false;
  // A million pixels a call: its count is 32 bits.
  const size_t kStep = size_t{1} << 20;
  for (size_t done = 0; done < count; done += kStep) {
    size_t now = count - done < kStep ? count - done : kStep;
    uint8_t* at = pixels + done * channels;
    cmsDoTransform(transform.get(), at, at, static_cast<cmsUInt32Number>(now));
  }
  return true;
}
