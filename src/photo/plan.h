// What is done with each photo, decided once from its facts: given to the
// encoder as it is stored, with its colour profile kept, or as a picture
// made of it, which this says how to make.
#ifndef WEBPMIRROR_PLAN_H_
#define WEBPMIRROR_PLAN_H_

#include <string>

#include "copy_size.h"
#include "photo.h"

enum class Handing {
  kAsStored,     // the encoder reads the photo itself
  kWithProfile,  // and keeps its profile in the copy (-metadata icc)
  kPicture,      // the encoder reads a picture of the photo as shown, in sRGB
};

enum class Decoder {
  kNone,
  kJpeg,
  kHeif,
  kRawPreview,    // a raw's embedded JPEG preview, the camera's own rendering of it
  kRawHalfSize,   // the raw developed by LibRaw at half its size: no demosaicing
  kRawDeveloped,  // at its whole size
};

enum class ColourChange {
  kNone,         // the pixels are sRGB's
  kFromProfile,  // from the profile in the photo's facts
  kAsDecoded,    // from what the decoder finds in the photo: a HEIF's ICC or nclx
  kFromCmyk,     // CMYK inks, through the profile (none: the system's CMYK one)
};

struct PhotoPlan {
  Handing handing = Handing::kAsStored;
  Decoder decoder = Decoder::kNone;  // for a picture
  // Threads of its own the decoder may take beside the picture's, for a
  // HEIF's tiles or a raw's development: the run's to say, by how busy its
  // processors are.
  int decoding_threads = 0;
  int orientation = 1;  // the turn a picture is given, as EXIF numbers them
  ColourChange colour = ColourChange::kNone;
  std::string profile;    // for kFromProfile and kFromCmyk
  bool inverted = false;  // for kFromCmyk: the inks are stored inverted
  // Where no picture can be made, whether the encoder may still read the
  // photo as stored: it reads a JPEG, not a HEIF.
  bool encoder_reads = true;
  int max_side = 0;  // the longest side asked of the copy; 0: none
  // The size the encoder makes of the photo it reads as stored (-resize),
  // where that is not its own; {0, 0} where it is.
  Size resize;
  // For a raw: its size as LibRaw develops it, as stored, which its copy
  // is made of whatever its preview's; and how it is developed where its
  // preview is not taken, or does not hold the copy once decoded (no
  // whole JPEG, or not as large as its IFD said): then it is smaller than
  // preview_least, the copy's size as the raw is stored, either way.
  Size developed;
  Decoder development = Decoder::kNone;
  Size preview_least;
};

// A JPEG stored turned, in other colours than sRGB, in CMYK (which the
// encoder cannot read) or unended (cut short) becomes a picture;
// a PNG in other colours keeps its profile, which the encoder reads with
// its pixels; a HEIF is always a picture, turned and coloured by what its
// decoder finds (its EXIF Orientation repeats its own transforms and is
// never applied); anything else goes as it is. A copy smaller than the
// photo, as max_side or a WebP file's limit make it, is the encoder's
// -resize of a PNG, or a picture made that size: of a JPEG decoded at the
// eighths that give twice it, or of a HEIF.
// A raw is always a picture, of the size of the raw as developed: of its
// preview where that is at least the copy's size both ways (turned as the
// raw is, unless it is stored turned already; in its profile's colours),
// else developed at half size where that is, else at its whole size.
PhotoPlan PlanOf(const PhotoFacts& facts, int max_side);

// Whether a raw's preview of size preview holds the copy of the raw, of
// size stored as LibRaw develops it, for max_side: both ways, as the
// preview stands (IsPreviewTurned).
bool PreviewHolds(Size preview, Size stored, int max_side);

// How a raw of size stored (as LibRaw develops it) is developed for a copy
// of max_side: at half size where that still holds the copy, else whole.
Decoder RawDevelopment(Size stored, int max_side);

#endif  // WEBPMIRROR_PLAN_H_
