// The picture an encoder is given in place of a photo stored turned or in
// colours other than sRGB: the photo as shown, in sRGB, made in memory and
// fed to the encoder, never a file.
#ifndef WEBPMIRROR_PICTURE_H_
#define WEBPMIRROR_PICTURE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "photo.h"
#include "plan.h"
#include "png_writer.h"
#include "xmp_copy.h"

// The facts of the image at path, other_colours among them: told by its
// first bytes, but that a name with a raw's suffix makes any file that no
// other reader knows a raw, for LibRaw alone to read.
PhotoFacts FactsOf(const std::string& path);

// The XMP packet in the sidecar at path, of size bytes: at most a byte
// more than CopyXmp reads, so that a larger one is told from a sound one.
std::string SidecarXmpOf(const std::string& path, uint64_t size);

// What a picture's encoder reads: its pixels, held until they are fed.
struct PicturePixels;

// A picture made, in memory, or why there is none; its size and format,
// and the sizes of its photo and its copy.
struct Picture {
  std::shared_ptr<PicturePixels> pixels;  // none where no picture was made
  std::string error;
  int width = 0, height = 0;  // as fed: raw YUV is its copy's size already
  bool png = false;
  Size photo{};            // as shown
  Size copy{};             // what the encoder makes of the picture
  std::string exif;        // the photo's, where its decoder found it: a HEIF's
  std::string xmp;         // the same of its XMP packet
  bool cut_short = false;  // the photo ends before its image: the rest is the decoder's
  std::string stand_in;    // what it is made of in place of the photo (Image's)
};

// A picture reaches its encoder through a pipe, its standard input, as raw
// YUV 4:2:0, which cwebp reads with its own code, on both systems, when told
// its size: the planes of luma and of blue and red colour, the colour at
// half the resolution, as a lossy WebP file keeps it. The encoder neither
// decodes nor converts it. A picture with an alpha, or larger than a WebP
// file, which cwebp reads raw YUV up to, is an RGB or RGBA PNG file.

// The encoder's options for what it reads of picture, and that have it
// make its copy's size of it; the input itself, its standard input, comes
// after every option.
std::vector<std::string> ReadingOf(const Picture& picture);

// The encoder's last arguments, which have it read its standard input.
extern const char* const kReadingInput[2];

// Writes the picture's pixels into sink as its encoder reads them. False
// with *error where the sink takes no more.
bool FeedPicture(const Picture& picture, const ByteSink& sink, std::string* error);

// The encoder's arguments that have it make a copy of size of what it
// reads: none for {0, 0}, its own.
std::vector<std::string> ResizingTo(Size size);

// Where each level of TurboJPEG's planes, 0 to 255, goes in the encoder's:
// its levels are video's, luma from 16 to 235 and colour from 16 to 240
// around 128.
struct VideoLevels {
  uint8_t luma[256], chroma[256];
};
extern const VideoLevels kVideoLevels;

// Makes the picture of the image at path as plan says: its pixels decoded,
// made sRGB, turned as it is shown and rid of the detail its copy cannot
// hold. (Turning a JPEG without loss costs libjpeg-turbo more than a
// decode, and its encoder would decode it again.) None, with the error,
// when the image cannot be decoded, is too large for a WebP file, or for
// this program's memory.
Picture MakePicture(const std::string& path, const PhotoPlan& plan);

// Whether name, in the folder of the record named record_name, is a
// picture file that an earlier version wrote there for its encoders:
// "{record_name}.{process}.{number}" and a suffix of .yuv, .png or .jpg.
bool IsPictureName(const std::string& name, const std::string& record_name);

// Deletes the picture files beside the mirror's record at record that
// runs of earlier versions left, as a killed run does.
void RemoveLeftPictures(const std::string& record);

#endif  // WEBPMIRROR_PICTURE_H_
