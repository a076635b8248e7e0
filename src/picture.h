// The picture an encoder is given in place of a photo stored turned or in
// colours other than sRGB: the photo as shown, in sRGB, as pixels in the
// form this system's encoder reads. Pictures are the run's own files,
// beside the mirror's record, never among the copies or in the source.
#ifndef WEBPMIRROR_PICTURE_H_
#define WEBPMIRROR_PICTURE_H_

#include <string>

#include "photo.h"
#include "source.h"

// The facts of the image at path; a plain photo's for a file that is not
// a JPEG.
PhotoFacts FactsOf(const std::string& path);

// Whether a photo with facts needs a picture: one stored turned, or in a
// profile that shows other colours than sRGB.
bool NeedsPicture(const PhotoFacts& facts);

// Writes the picture of the image at path, which has facts, into picture,
// a file made for it. False with *error when the image cannot be decoded
// or is too large for a WebP file: its encoder then gets it as it is.
bool WritePicture(const std::string& path, const PhotoFacts& facts, const std::string& picture,
                  std::string* error);

// The number-th picture of this process for the mirror whose record is at
// record: "{record}.{process}.{number}" and the form's suffix.
std::string PicturePath(const std::string& record, int number);

// Whether name, in the folder of the record named record_name, is a
// picture of some run: as PicturePath makes them.
bool IsPictureName(const std::string& name, const std::string& record_name);

// Deletes the pictures beside source's record that runs which have ended
// left, as a killed run does; those of a run still going are left alone.
void RemoveLeftPictures(const Source& source);

#endif  // WEBPMIRROR_PICTURE_H_
