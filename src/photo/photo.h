// What a photo's own first bytes say of it: its format, and for a JPEG or
// a PNG its size, how it is to be shown (the EXIF orientation, and the
// colour profile its pixels are in) and its EXIF. A raw's facts are
// LibRaw's, found by its decoder.
#ifndef WEBPMIRROR_PHOTO_H_
#define WEBPMIRROR_PHOTO_H_

#include <cstddef>
#include <string>

#include "copy_size.h"

enum class PhotoFormat {
  kOther,  // anything else: the encoder reads it, or says it cannot
  kJpeg,
  kPng,   // whose orientation is not read: its EXIF only goes into its copy
  kHeif,  // HEIC or HEIF, which the encoder cannot read; its facts are its decoder's
  kRaw,   // a camera's raw photo, which only LibRaw reads
};

struct PhotoFacts {
  PhotoFormat format = PhotoFormat::kOther;
  int orientation = 1;  // EXIF Orientation, from 1 to 8: 1 when untagged or unreadable
  std::string profile;  // the ICC profile, its chunks joined in order; "" for none or a broken one
  // The profile shows some colour otherwise than sRGB does (colour.h).
  bool other_colours = false;
  // As stored, from a JPEG's frame header or a PNG's IHDR, a raw's as
  // LibRaw develops it: 0 when unread.
  int width = 0, height = 0;
  // Its EXIF block, "Exif\0\0" and TIFF: a JPEG's first APP1 of that
  // kind, a PNG's eXIf chunk before its image data; "" for none.
  std::string exif;
  // Its XMP packet: a JPEG's APP1 of that kind, a PNG's iTXt, a raw's as
  // LibRaw finds it; "" for none.
  std::string xmp;
  // A JPEG's Photoshop image resources (APP13), which hold its IPTC-IIM.
  std::string photoshop;
  // A JPEG whose header segments run on past the bytes read: its facts
  // are those of a plain photo until more of it is read.
  bool header_unread = false;
  // A JPEG whose last bytes are not the end of its image (EndsJpeg): cut
  // short, or with data of its own after the image.
  bool unended = false;
  // A JPEG of four components: CMYK, or YCCK, which libjpeg makes CMYK;
  // its profile is a CMYK one. With Adobe's APP14 segment, as Photoshop
  // writes them, its inks are stored inverted.
  bool cmyk = false, inverted = false;
  // A raw's largest embedded JPEG preview as stored, {0, 0} for none; its
  // profile, or Adobe RGB's where its EXIF says so, is the one above.
  Size preview{};
};

// How many of a file's first bytes are read for its facts first: the
// whole header of nearly every photo.
const size_t kPhotoHeadBytes = size_t{256} * 1024;
// How far a JPEG's header is read at most: far past what cameras write
// before the image data (Kodak's FlashPix, FLIR's thermal data, large XMP
// or profiles), and a bound on a file made to be read for ever.
const size_t kMostJpegHeaderBytes = size_t{64} << 20;

// The facts of the photo whose first bytes are head, its format told by
// them, not by its name; other_colours is left false.
PhotoFacts PhotoFactsOf(const std::string& head);

// Whether head begins with an ftyp box that names a HEIF brand of still
// images, as its major brand or a compatible one.
bool IsHeif(const std::string& head);

// Whether head begins as a raw photo that LibRaw may read: a TIFF (DNG,
// CR2, NEF, ARW and most others are), or the header of Olympus', Panasonic's,
// Fujifilm's, Canon's CRW and CR3, Minolta's, Sigma's or Phase One's raws.
bool IsRawHead(const std::string& head);

// Whether head begins as a TIFF file does.
bool IsTiff(const std::string& head);

// A TIFF file's first bytes as an EXIF block, "Exif\0\0" and TIFF: a raw's
// IFDs hold its EXIF as a JPEG's APP1 segment does.
std::string ExifOfTiff(const std::string& head);

// Whether a raw's preview, of size preview, is stored turned as the raw is
// shown, not as its sensor sees it (stored): its sides run the other way.
bool IsPreviewTurned(Size preview, Size stored);

// The facts of a JPEG whose first bytes are head, its header segments read
// up to its image data; bytes between two segments are skipped, as libjpeg
// skips them. Anything else gives nothing; a segment beyond head, or a
// broken one, no orientation or profile: the facts of a plain photo, of
// the size read before it, and header_unread where head ends first.
PhotoFacts JpegFactsOf(const std::string& head);

// How many of a JPEG's last bytes EndsJpeg is given.
const size_t kJpegTailBytes = 4096;

// Whether tail, a JPEG file's last bytes, ends with its EOI marker (FF D9),
// or with zero bytes that pad the file after it.
bool EndsJpeg(const std::string& tail);

// The facts of a PNG file whose first bytes are head: its iCCP profile,
// inflated, up to its image data; none where an sRGB chunk says the
// pixels are sRGB, for a broken profile, or anything but a PNG.
PhotoFacts PngFactsOf(const std::string& head);

// The Orientation in IFD0 of an APP1 segment's "Exif\0\0" payload, read by
// libexif: 1 when there is none, or it is not one short from 1 to 8.
int OrientationOf(const std::string& exif);

// The Rating in IFD0 of an "Exif\0\0" payload, as Windows and cameras
// write it: 0 when there is none, -1 for a rejected photo, else 1 to 5.
int ExifRatingOf(const std::string& exif);

#endif  // WEBPMIRROR_PHOTO_H_
