// How many encoders run at once: as many as -j asks for, else as many as
// the run has processors to use.
#ifndef WEBPMIRROR_JOBS_H_
#define WEBPMIRROR_JOBS_H_

#include <optional>
#include <string>

#include "processes.h"

// The number -j takes: a whole number from 1, in plain digits.
std::optional<int> JobsOf(const std::string& text);

// The processors the run may use: those it is allowed, capped by each CPU
// quota (the time it may use in each period, rounded up to whole
// processors); never below 1. A quota that cannot be read caps nothing.
int ProcessorsOf(const platform::ProcessorFacts& facts);

// The threads of their own a picture's decoder may take beside the
// picture's thread, where idle of the run's processors are neither encoding
// nor making a picture: each one but the picture's own, at most 4 (libheif's
// default for a HEIF's tiles; a raw's development gets as many). A run
// that keeps its processors busy decodes each photo on one thread, which
// costs the least processor time.
int DecodingThreadsFor(int idle);

#endif  // WEBPMIRROR_JOBS_H_
