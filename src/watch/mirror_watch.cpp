/*
 * Keeps the mirrors in step from a single loop: Run has Absorb take in what happened in a source,
 * asks Due whether that is ripe, lets PassOver walk it, and then sleeps in Wait. A source is
 * watched, listed every interval, or gone, as events and gone tell; Start, ListEveryInterval and
 * Gone move it from one to another. Changes gather in changed, with first_change and last_change
 * timing the burst, and a pass takes them and starts all three afresh.
 */
#include "mirror_watch.h"

#include <algorithm>

#include "files.h"
#include "processes.h"
#include "report.h"

namespace {

// A burst of changes is walked once it has been quiet this long, or this
// long after its first: a photo dropped is walked at once, a folder of
// them in a few passes, not in one for each.
constexpr std::chrono::milliseconds kQuiet{10};
// With a change every 5 ms the quiet does not come, and the walk starts 100 ms after the first
// change.
constexpr std::chrono::milliseconds kLongestDelay{100};

bool IsFolder(const std::string& path) { return platform::StatusOf(path).folder; }

}  // namespace

// The names listed are the exceptions: any other, an empty one too, counts as told.
bool EventsTold(const std::string& file_system) {
  return file_system != "nfs" && file_system != "cifs" && file_system != "fuse" &&
         file_system != "9p";
}

// depth_ counts the levels watched below the top, with -1 for every level.
MirrorWatch::MirrorWatch(const std::vector<Source>& sources, bool recursive, int interval_seconds)
    : depth_(recursive ? -1 : 1), interval_(interval_seconds) {
  const WatchClock::time_point now = WatchClock::now();
  for (const Source& source : sources) {
    watched_.push_back(std::make_unique<Watched>());
    watched_.back()->source = source;
    Start(watched_.back().get(), now);
  }
}

// Used at the start and again when a gone source is back. Every way out but the last leaves w
// without events and with next_listing set, which Due and Wait then go by.
void MirrorWatch::Start(Watched* w, WatchClock::time_point now) {
  const std::string& folder = w->source.folder;
  if (!IsFolder(folder)) {
    Gone(w, now);
    return;
  }
  const std::string file_system = platform::FileSystemOf(folder);
  if (!EventsTold(file_system)) {
    ListEveryInterval(w, "it is on a network file system (" + file_system + ")", now);
    return;
  }
  auto events = std::make_unique<platform::FolderWatch>();
  std::string error;
  if (!events->Watch(folder, depth_, &error)) {
    ListEveryInterval(w, "it cannot be watched: " + error, now);
    return;
  }
  // Handed over only once the watch holds, since events being set is what marks a source as
  // watched.
  w->events = std::move(events);
  w->settling = Settling(platform::FolderWatch::kTellsClosing);
}

void MirrorWatch::ListEveryInterval(Watched* w, const std::string& why,
                                    WatchClock::time_point now) {
  Notice("'" + w->source.folder + "': " + why + "; looking at it every " +
         std::to_string(interval_.count()) + " s");
  w->events.reset();
  // Nothing tells when a writer is done: a photo is whole once it holds still.
  w->settling = Settling(false);
  // changed is left alone here: a caller that lost track of what changed adds everything itself.
  w->next_listing = now + interval_;
}

void MirrorWatch::Gone(Watched* w, WatchClock::time_point now) {
  Notice("'" + w->source.folder + "' is gone; looking for it every " +
         std::to_string(interval_.count()) + " s");
  w->events.reset();
  w->gone = true;
  w->next_listing = now + interval_;
}

void MirrorWatch::Absorb(Watched* w, WatchClock::time_point now) {
  if (!w->events) return;
  for (const platform::FolderEvent& event : w->events->Take()) {
    switch (event.change) {
      case platform::Change::kLost:
        ListEveryInterval(w, "the system lost some of what changed there", now);
        // events was just dropped, so the rest of this batch goes unread, and walking every folder
        // makes up for it.
        w->changed.AddAll();
        return;
      case platform::Change::kUnwatched:
        ListEveryInterval(w, "'" + event.folder + "' cannot be watched: " + event.error, now);
        w->changed.AddAll();
        return;
      case platform::Change::kGone:
        if (event.name.empty()) {
          // A folder below goes as an entry of the one above it, said there.
          if (event.folder != w->source.folder) continue;
          Gone(w, now);
          return;
        }
        break;
      default:
        break;
    }
    // The photo is noted by its path, but a pass is held to folders, so the folder is what goes
    // into the scope.
    const std::string path = platform::JoinPath(event.folder, event.name);
    w->settling.Note(path, event.change);
    w->changed.Add(event.folder);
    const bool arrives =
        event.change == platform::Change::kMade || event.change == platform::Change::kMovedIn;
    // What a folder brought with it may have no event of its own, so all below it is walked.
    if (arrives && IsFolder(path)) w->changed.AddTree(path);
    // A default time_point stands for no burst; PassOver sets it back.
    if (w->first_change == WatchClock::time_point()) w->first_change = now;
    w->last_change = now;
  }
}

bool MirrorWatch::Due(Watched* w, WatchClock::time_point now) {
  if (w->gone) {
    if (now < w->next_listing) return false;
    w->next_listing = now + interval_;
    if (!IsFolder(w->source.folder)) return false;
    Notice("'" + w->source.folder + "' is back; watching it again");
    w->gone = false;
    // Watched before it is walked, so that a change between the two is not missed; what changed
    // while it was away is covered by AddAll.
    Start(w, now);
    w->changed.AddAll();
    return true;
  }
  if (!w->events && now >= w->next_listing) {
    // Counted from now, not from the time that was due, so that listings do not pile up behind a
    // long pass.
    w->next_listing = now + interval_;
    w->changed.AddAll();
  }
  // Last change 4 ms ago and first 60 ms ago: wait. First 100 ms ago: walk, quiet or not. With
  // first_change unset, as after a listing alone, nothing is held back.
  const bool bursting = w->first_change != WatchClock::time_point() &&
                        now - w->last_change < kQuiet && now - w->first_change < kLongestDelay;
  if (bursting) return false;
  // Asked only right before a pass: the photos due are looked at in it.
  for (const std::string& folder : w->settling.Due(now)) w->changed.Add(folder);
  return !w->changed.Empty();
}

void MirrorWatch::PassOver(Watched* w, const Pass& pass) {
  FolderScope scope = std::move(w->changed);
  // Moving a scope leaves its all_ as it was, so without a new one a single AddAll would widen
  // every later pass.
  w->changed = FolderScope();
  w->first_change = w->last_change = WatchClock::time_point();
  WalkLimits limits;
  if (!scope.All()) {
    // scope is held by reference, so pass must not keep limits after it returns.
    limits.enters = [&scope](const std::string& folder) { return scope.Enters(folder); };
  }
  // What changes while the pass runs is taken in before each photo is
  // judged: one being written now is held, and walked again later.
  limits.whole = [this, w](const std::string& photo, uint64_t size, int64_t newest) {
    // Read anew for each photo, as a pass may run long.
    const WatchClock::time_point now = WatchClock::now();
    Absorb(w, now);
    // Asked after Absorb, which may have put another Settling in place.
    return w->settling.Whole(photo, size, newest, now);
  };
  pass(w->source, limits);
}

void MirrorWatch::Run(const Pass& pass) {
  while (!platform::Interrupted()) {
    for (auto& w : watched_) {
      // Read for each source: the pass over the one before may have taken a while.
      const WatchClock::time_point now = WatchClock::now();
      Absorb(w.get(), now);
      if (Due(w.get(), now)) PassOver(w.get(), pass);
      if (platform::Interrupted()) return;
    }
    Wait();
  }
}

// Sleeps until the earliest of the times that by is given; a source without events has no handle
// and counts on its next_listing.
void MirrorWatch::Wait() const {
  std::vector<intptr_t> handles;
  std::optional<WatchClock::time_point> next;
  auto by = [&next](WatchClock::time_point at) {
    if (!next || at < *next) next = at;
  };
  for (const auto& w : watched_) {
    if (w->events) {
      handles.push_back(w->events->Handle());
    } else {
      by(w->next_listing);
    }
    // The end of the burst as Due judges it: first change at 0 ms and last at 95 gives the earlier
    // of 105 and 100.
    if (!w->changed.Empty()) {
      by(std::min(w->last_change + kQuiet, w->first_change + kLongestDelay));
    }
    if (std::optional<WatchClock::time_point> look = w->settling.NextLook()) by(*look);
  }
  int timeout_ms = -1;
  if (next) {
    // Rounded up so as not to wake just before the time: 2.1 ms left waits 3. A time already past
    // waits 1, as a negative count could pass for the -1 of no time set.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - WatchClock::now());
    timeout_ms = static_cast<int>(std::max<int64_t>(1, left.count()));
  }
  platform::WaitForInterruptOr(handles, timeout_ms);
}
