// Pixels in a photo's own colours, made sRGB, the colours that a WebP file
// without a profile is shown in.
#ifndef WEBPMIRROR_COLOUR_H_
#define WEBPMIRROR_COLOUR_H_

#include <cstddef>
#include <cstdint>
#include <string>

// What a photo says its colours are: an ICC profile; or, without one, the
// primaries and transfer of ITU-T H.273, as a HEIF's nclx box gives them
// (1 and 13 are sRGB's, 2 says nothing).
struct ColourSpace {
  std::string profile;
  int primaries = 1, transfer = 13;
};

// Whether pixels in colours need converting: an RGB profile that Little
// CMS reads, or primaries and a transfer that it is told, which show some
// colour more than one level of 255 away from sRGB. sRGB's own profiles,
// in their many versions, do not; a broken profile, one for grey or CMYK
// pixels, and code points it does not know, are taken for none.
bool NeedsConverting(const ColourSpace& colours);

// An ICC profile of Adobe RGB (1998), made by Little CMS: the colours of a
// camera set to them, whose EXIF only names them.
std::string AdobeRgbProfile();

// Converts count CMYK pixels, four bytes each (inks from 0, none, to 255;
// stored inverted where inverted says), in the colours of profile, a CMYK
// one, into rgb, three bytes each, in sRGB. False when profile cannot be
// used.
bool ConvertCmykToSrgb(const std::string& profile, bool inverted, const uint8_t* cmyk, size_t count,
                       uint8_t* rgb);

// Converts count pixels of channels bytes each (3: RGB; 4: RGB then an
// alpha, which stays) from colours to sRGB, in place. False when the
// colours cannot be used.
bool ConvertToSrgb(const ColourSpace& colours, uint8_t* pixels, size_t count, int channels);

#endif  // WEBPMIRROR_COLOUR_H_
