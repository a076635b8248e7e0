// What makes an output a whole WebP copy, and when a rerun may keep it.
#ifndef WEBPMIRROR_COPY_H_
#define WEBPMIRROR_COPY_H_

#include <cstdint>
#include <string>

#include "files.h"

// A WebP file opens with a RIFF header: "RIFF", the length of the rest of
// the file (little-endian, 4 bytes), and the form tag "WEBP".
const size_t kWebpHeaderSize = 12;
// No WebP file is shorter: the header, a chunk's own header ("VP8L" and
// its length), and the smallest image header a chunk holds (VP8L's
// signature byte and four bytes of size).
const uint64_t kSmallestWebpSize = kWebpHeaderSize + 8 + 5;

enum class WebpCheck {
  kWhole,     // the header is there and the file is as long as it says
  kCutShort,  // shorter than the header, or than the length it gives
  kNotWebp,   // no such header, or it could not be read: not judged
};

// Judges a file of size bytes by head, its first kWebpHeaderSize bytes (fewer
// when it could not be read).
WebpCheck CheckWebp(const std::string& head, uint64_t size);

// The first kWebpHeaderSize bytes of a file, or as many as could be read.
std::string ReadHead(const std::string& path);

// Whether --update keeps an output: a regular file that holds a whole WebP
// file and is not older than newest_image, the newest of the images it is
// made from. Equal times count as up to date: the output was written after
// its image was read, and a file system that keeps times coarsely (FAT's
// 2 seconds) rounds both the same way, so it never puts the output first.
bool IsUpToDate(const platform::FileVersion& output, const std::string& head, int64_t newest_image);

#endif  // WEBPMIRROR_COPY_H_
