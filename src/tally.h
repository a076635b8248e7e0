// What a run did with its images, told in one line at the end of a run
// that waited, since the lines that said it have scrolled away.
#ifndef WEBPMIRROR_TALLY_H_
#define WEBPMIRROR_TALLY_H_

#include <cstdint>
#include <string>

struct Tally {
  int converted = 0;  // an encoder made a whole copy
  int kept = 0;       // --update kept an up-to-date copy
  int without_copy = 0;
  int left_out_by_name = 0;  // a subfolder's near-miss names
  uint64_t image_bytes = 0;  // of the images with a copy
  uint64_t copy_bytes = 0;   // of their copies, each once

  int Images() const { return converted + kept + without_copy; }
};

// "1,000 images: 995 converted, 3 kept, 2 without a copy; 412 MB into
// 9.8 MB (2.4%) in 2 min 31 s", with ", 12 left out by name" after the
// counts where there were any.
std::string ResultLine(const Tally& tally, double seconds);

// 1234567 as "1,234,567".
std::string Thousands(int64_t number);
// Bytes in SI units, three figures at most: "512 B", "9.8 MB", "412 MB".
std::string SizeText(uint64_t bytes);
// "4.2 s", "31 s", "2 min 31 s", "1 h 5 min".
std::string DurationText(double seconds);

#endif  // WEBPMIRROR_TALLY_H_
