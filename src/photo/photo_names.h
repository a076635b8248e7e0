// What a file's name says of the photo in it, in any case.
#ifndef WEBPMIRROR_PHOTO_NAMES_H_
#define WEBPMIRROR_PHOTO_NAMES_H_

#include <string>
#include <vector>

// A name with its ASCII capitals made small, as names are compared in any
// case: a byte of a longer UTF-8 character is never one.
std::string Lowered(std::string name);

// A name's last suffix, from its last ".", made small: "" for none.
std::string LastSuffix(const std::string& name);

// Whether suffix, a name's from one of its dots on, made small, is a raw
// photo's own.
bool IsRawSuffix(const std::string& suffix);

// Whether a name's last suffix is a raw photo's, in any case: .dng, .cr2,
// .cr3, .nef, .arw, .raf, .orf, .rw2 and the others that LibRaw reads.
bool IsRawName(const std::string& name);

// Whether a name is an XMP sidecar's: its last suffix is .xmp, in any case.
bool IsSidecarName(const std::string& name);

// The names, made small, that the sidecar of the photo name may have, the
// one that wins first: the photo's whole name and .xmp (darktable's,
// digiKam's), then the name without its last suffix and .xmp (Lightroom's,
// Capture One's, Bridge's).
std::vector<std::string> SidecarNamesOf(const std::string& name);

#endif  // WEBPMIRROR_PHOTO_NAMES_H_
