// The picture an encoder is given in place of a photo stored turned or in
// colours other than sRGB: the photo as shown, in sRGB. Pictures are the
// run's own files, beside the mirror's record, never among the copies or
// in the source.
#ifndef WEBPMIRROR_PICTURE_H_
#define WEBPMIRROR_PICTURE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "photo.h"
#include "plan.h"
#include "xmp_copy.h"

// The facts of the image at path, other_colours among them: told by its
// first bytes, but that a name with a raw's suffix makes any file that no
// other reader knows a raw, for LibRaw alone to read.
PhotoFacts FactsOf(const std::string& path);

// The XMP packet in the sidecar at path, of size bytes: at most a byte
// more than CopyXmp reads, so that a larger one is told from a sound one.
std::string SidecarXmpOf(const std::string& path, uint64_t size);

// A picture made: the file that holds it and its path, or why there is
// none; its size and format, and the sizes of its photo and its copy.
struct Picture {
  std::shared_ptr<platform::HeldFile> file;
  std::string path;
  std::string error;
  int width = 0, height = 0;
  bool png = false;
  Size photo{};            // as shown
  Size copy{};             // what the encoder makes of the picture
  std::string exif;        // the photo's, where its decoder found it: a HEIF's
  std::string xmp;         // the same of its XMP packet
  bool cut_short = false;  // the photo ends before its image: the rest is the decoder's
  std::string stand_in;    // what it is made of in place of the photo (Image's)
};

// Pictures are raw YUV 4:2:0, which cwebp reads with its own code, on both
// systems, when told their size: the planes of luma and of blue and red
// colour, the colour at half the resolution, as a lossy WebP file keeps
// it. The encoder neither decodes nor converts them. A picture with an
// alpha, or larger than a WebP file, which cwebp reads raw YUV up to, is
// an RGB or RGBA PNG file.
const char kPictureSuffix[] = ".yuv";
const char kPngPictureSuffix[] = ".png";

// The encoder's arguments that have it read picture, and make its copy's
// size of it.
std::vector<std::string> ReadingOf(const Picture& picture);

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

// Makes the picture of the image at path as plan says, at stem and the
// picture's suffix: its pixels decoded, made sRGB and turned as it is
// shown. (Turning a JPEG without loss costs libjpeg-turbo more than a
// decode, and its encoder would decode it again.) None, with the error,
// when the image cannot be decoded, is too large for a WebP file, or for
// this program's memory.
Picture MakePicture(const std::string& path, const PhotoPlan& plan, const std::string& stem);

// The number-th picture of this process for the mirror whose record is at
// record, without its suffix: "{record}.{process}.{number}".
std::string PictureStem(const std::string& record, int number);

// Whether name, in the folder of the record named record_name, is a
// picture of some run: a stem as PictureStem makes them, and the suffix
// of this version's pictures or of earlier ones.
bool IsPictureName(const std::string& name, const std::string& record_name);

// Deletes the pictures beside the mirror's record at record that runs which
// have ended left, as a killed run does; those of a run still going are
// left alone.
void RemoveLeftPictures(const std::string& record);

#endif  // WEBPMIRROR_PICTURE_H_
