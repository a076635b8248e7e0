// A run that stays after its first pass and keeps each mirror in step: it
// waits for what the system says changed in the sources, and walks again
// the folders where it did, or lists the sources every interval where the
// system's word cannot be had.
#ifndef WEBPMIRROR_MIRROR_WATCH_H_
#define WEBPMIRROR_MIRROR_WATCH_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folder_watch.h"
#include "scope.h"
#include "settle.h"
#include "source.h"
#include "walk.h"

// Whether what the system says of a kind of file system
// (platform::FileSystemOf) tells every change: not a network one's, which
// says nothing of another machine's, nor FUSE's, which may be one.
bool EventsTold(const std::string& file_system);

// One pass over a source: a walk held to limits.
using Pass = std::function<void(const Source& source, const WalkLimits& limits)>;

class MirrorWatch {
 public:
  // Starts watching each source, one level below its top or every level
  // with recursive, before the first pass: nothing that changes while it
  // runs is missed. A source whose events cannot be had is listed every
  // interval_seconds instead, and said so.
  MirrorWatch(const std::vector<Source>& sources, bool recursive, int interval_seconds);

  // Until an interrupt: waits, and runs pass over each source where
  // something changed, held to the folders where it did and to the photos
  // that are whole. A source that vanishes is said once and looked for
  // every interval.
  void Run(const Pass& pass);

 private:
  struct Watched {
    Source source;
    std::unique_ptr<platform::FolderWatch> events;  // none: listed every interval, or gone
    bool gone = false;
    Settling settling{false};
    FolderScope changed;
    // Of the changes not walked yet, the first and the last.
    WatchClock::time_point first_change, last_change;
    WatchClock::time_point next_listing;  // without events
  };

  // Watches w's source, or lists it every interval where it cannot.
  void Start(Watched* w, WatchClock::time_point now);
  // Lists w's source every interval from now on, for why, said once.
  void ListEveryInterval(Watched* w, const std::string& why, WatchClock::time_point now);
  // w's source is not there: looked for every interval, said once.
  void Gone(Watched* w, WatchClock::time_point now);
  // Takes in what the system said of w's source.
  void Absorb(Watched* w, WatchClock::time_point now);
  // Whether w has changes to walk now.
  bool Due(Watched* w, WatchClock::time_point now);
  void PassOver(Watched* w, const Pass& pass);
  // Waits for events, an interrupt, or the next change due.
  void Wait() const;

  int depth_;
  std::chrono::seconds interval_;
  std::vector<std::unique_ptr<Watched>> watched_;
};

#endif  // WEBPMIRROR_MIRROR_WATCH_H_
