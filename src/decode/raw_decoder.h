// A camera's raw photo, read by LibRaw: what it says of the raw, the JPEG
// preview the camera embedded in it, or the raw developed.
#ifndef WEBPMIRROR_RAW_DECODER_H_
#define WEBPMIRROR_RAW_DECODER_H_

#include <string>

#include "image.h"
#include "photo.h"
#include "plan.h"

// Fills the facts of the raw photo raw, the whole file or its first bytes,
// as LibRaw reads them: its size as developed (as stored: its flip not
// applied), its orientation, its largest JPEG preview's size and colours,
// and its EXIF (the camera, the time, the exposure and where). False with
// *error set, LibRaw's reason, when LibRaw cannot read it.
bool ReadRawFacts(const std::string& raw, PhotoFacts* facts, std::string* error);

// Decodes raw, the whole file, into *image as RGB, in room, as its plan
// says: its preview, decoded as any JPEG is (the plan's max_side and
// planes_taken as DecodeJpeg takes them), or the raw developed by LibRaw
// with the camera's white balance into sRGB, at half or at its whole size
// (as the plan's development says for a preview that is no whole JPEG, or
// smaller than preview_least either way). Its photo size is
// the raw's as developed, turned as the preview is, and its orientation
// the raw's or, for a preview stored turned, none; cut_short where LibRaw
// met the file's end in its data or before its preview. A raw that LibRaw
// reads but cannot develop (a compression it does not know, data it calls
// broken, more than this program has room for) is its largest preview, at
// most that preview's size, and says so in stand_in. False with *error set,
// LibRaw's reason, when it has no such preview or LibRaw cannot read it.
bool DecodeRaw(std::string raw, const PhotoPlan& plan, bool planes_taken, Bytes* room, Image* image,
               std::string* error);

// Decodes the raw at path as DecodeRaw does, its preview or its
// development, LibRaw reading the file itself: no more of it than it needs,
// and none of it held whole. False where it cannot (LibRaw reads no files
// by their names in this program, or cannot read or develop this one): the
// whole file to DecodeRaw then, which tries it once more, and where it
// cannot develop it either, finds it a stand-in.
bool DecodeRawFile(const std::string& path, const PhotoPlan& plan, bool planes_taken, Bytes* room,
                   Image* image);

#endif  // WEBPMIRROR_RAW_DECODER_H_
