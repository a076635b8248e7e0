// Pixels in a photo's own colour profile, made sRGB, the colours that a
// WebP file without a profile is shown in.
#ifndef WEBPMIRROR_COLOUR_H_
#define WEBPMIRROR_COLOUR_H_

#include <cstddef>
#include <cstdint>
#include <string>

// Whether pixels in profile need converting: an RGB profile that Little CMS
// reads and that shows some colour more than one level of 255 away from
// sRGB. sRGB's own profiles, in their many versions, do not; a broken
// profile, or one for grey or CMYK pixels, is taken for none.
bool NeedsConverting(const std::string& profile);

// Converts count pixels of 3 bytes each from profile to sRGB, in place.
// False when the profile cannot be used.
bool ConvertToSrgb(const std::string& profile, uint8_t* pixels, size_t count);

#endif  // WEBPMIRROR_COLOUR_H_
