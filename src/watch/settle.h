// When a photo that the system said changed is whole: its copy is made of
// all of it, never of the part a writer has written so far.
#ifndef WEBPMIRROR_SETTLE_H_
#define WEBPMIRROR_SETTLE_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "folder_watch.h"

using WatchClock = std::chrono::steady_clock;

// How long a photo's size and time hold still before it is taken as
// whole, where nothing says that its writer closed it.
constexpr std::chrono::seconds kStillFor{2};

// The photos being written, or held until they hold still. Where the
// system tells when a writer closes its file, a photo written is whole
// once it is closed, one of no bytes yet is not, and any other is (a link,
// a photo moved in); where it does not (Windows, a folder listed every
// interval), a photo is whole once it holds still.
class Settling {
 public:
  explicit Settling(bool closes_told) : closes_told_(closes_told) {}

  // What the system said of the entry at path.
  void Note(const std::string& path, platform::Change change);
  // Whether the photo at path, of size bytes and time modified, is whole
  // at now. One that is not is looked at again: once it is closed, or
  // from NextLook on.
  bool Whole(const std::string& path, uint64_t size, int64_t modified, WatchClock::time_point now);
  // The folders of the photos that may hold still by now, to be looked at
  // again by a pass that follows; a photo that such passes do not look at
  // (its folder gone) is forgotten after a few.
  std::vector<std::string> Due(WatchClock::time_point now);
  // When the first photo held may be whole; none while none waits to hold still.
  std::optional<WatchClock::time_point> NextLook() const;
  // The photos it holds: to show that it forgets them.
  size_t Held() const { return photos_.size(); }

 private:
  struct Photo {
    bool written = false;  // written and not closed since
    bool seen = false;     // size and modified were looked at, since
    uint64_t size = 0;
    int64_t modified = 0;
    WatchClock::time_point since;
    int dues = 0;  // times it was due and not looked at
  };
  // Whether photo has held still for kStillFor, as looked at now.
  bool HeldStill(Photo* photo, uint64_t size, int64_t modified, WatchClock::time_point now);

  bool closes_told_;
  std::unordered_map<std::string, Photo> photos_;  // by path
};

#endif  // WEBPMIRROR_SETTLE_H_
