/*
 * Judges whether a photo is whole in one of two ways, chosen by closes_told_. Where closes are
 * told, Note marks a photo when it is written and forgets it when it is closed, and Whole goes by
 * the mark. Where they are not, Whole compares size and time with the last look, NextLook says
 * when to look again, and Due names the folders to walk for it.
 */
#include "settle.h"

#include <algorithm>

#include "files.h"

namespace {

// A photo due this many times and not looked at is gone with its folder.
const int kMostDues = 3;

// A path without a separator gives an empty folder.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of(platform::kSeparator);
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

void Settling::Note(const std::string& path, platform::Change change) {
  switch (change) {
    case platform::Change::kWritten:
      if (closes_told_) photos_[path].written = true;
      break;
    case platform::Change::kClosed:
    case platform::Change::kMovedIn:
      if (closes_told_) photos_.erase(path);
      break;
    case platform::Change::kGone:
      // Forgotten in both ways of judging, so a new photo of the same name starts over.
      photos_.erase(path);
      break;
    case platform::Change::kMade:  // a link is whole; a new file's first write says it is not
    case platform::Change::kTouched:
    case platform::Change::kLost:
    case platform::Change::kUnwatched:
      break;
  }
}

bool Settling::HeldStill(Photo* photo, uint64_t size, int64_t modified,
                         WatchClock::time_point now) {
  // Looked at, so Due starts its count again. A photo of 100 bytes at 0 s and 150 at 1.5 s has its
  // wait started over, and is whole at 3.5 s at the earliest.
  photo->dues = 0;
  if (photo->seen && photo->size == size && photo->modified == modified) {
    return now - photo->since >= kStillFor;
  }
  photo->seen = true;
  photo->size = size;
  photo->modified = modified;
  photo->since = now;
  return false;
}

bool Settling::Whole(const std::string& path, uint64_t size, int64_t modified,
                     WatchClock::time_point now) {
  if (closes_told_) {
    // A file just made, its writer yet to write: its first write says so.
    if (size == 0) return false;
    auto found = photos_.find(path);
    return found == photos_.end() || !found->second.written;
  }
  // Holds the photo from its first look on, and that look answers false, having nothing to compare
  // with.
  Photo& photo = photos_[path];
  if (!HeldStill(&photo, size, modified, now)) return false;
  photos_.erase(path);
  return true;
}

std::vector<std::string> Settling::Due(WatchClock::time_point now) {
  std::vector<std::string> folders;
  for (auto at = photos_.begin(); at != photos_.end();) {
    Photo& photo = at->second;
    if (photo.written || !photo.seen || now - photo.since < kStillFor) {
      ++at;
      continue;
    }
    // Named by three calls without a look between them, the photo is dropped at the fourth;
    // otherwise it would ask for passes for good.
    if (++photo.dues > kMostDues) {
      at = photos_.erase(at);
      continue;
    }
    const std::string folder = FolderOf(at->first);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
    ++at;
  }
  return folders;
}

std::optional<WatchClock::time_point> Settling::NextLook() const {
  std::optional<WatchClock::time_point> next;
  for (const auto& [path, photo] : photos_) {
    if (photo.written || !photo.seen) continue;
    // The same moment from which Due names the photo, so a wait that ends then finds it due.
    const WatchClock::time_point at = photo.since + kStillFor;
    if (!next || at < *next) next = at;
  }
  return next;
}
