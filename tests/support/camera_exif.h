// A camera's EXIF, made with libexif: what a photo carries of when, with
// what and where it was taken, as the tests of copies need it.
#ifndef WEBPMIRROR_TESTS_CAMERA_EXIF_H_
#define WEBPMIRROR_TESTS_CAMERA_EXIF_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>

// A tag as libexif names its IFD (ExifIfd) and itself.
using TagAt = std::pair<int, uint16_t>;

// TIFF, from its byte order on: IFD0 with Make, Model, DateTime,
// Orientation 6 and XMP; the EXIF IFD with the dates (DateTimeOriginal,
// OffsetTimeOriginal, SubSecTimeOriginal, DateTimeDigitized), the exposure
// (ExposureTime, FNumber, ISO, FocalLength, Flash), LensMake, LensModel,
// serial numbers, CameraOwnerName, a MakerNote and PixelX/YDimension of
// 4000x3000; the GPS IFD's latitude; IFD1 with a thumbnail.
std::string CameraTiff();

// The tags in a TIFF block (or "Exif\0\0" and one), as libexif reads them.
std::set<TagAt> TagsOf(const std::string& exif);
// The text of a tag, as libexif shows it ("" when it is not there).
std::string TagText(const std::string& exif, int ifd, uint16_t tag);

#endif  // WEBPMIRROR_TESTS_CAMERA_EXIF_H_
