// What the system says of changes to a folder's entries as they happen.
// One implementation file per platform: inotify on Linux,
// ReadDirectoryChangesW on Windows.
#ifndef WEBPMIRROR_FOLDER_WATCH_H_
#define WEBPMIRROR_FOLDER_WATCH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class Change {
  kMade,       // an entry was made: a file may still be being written
  kWritten,    // a file's bytes changed: its writer may not be done
  kClosed,     // a writer closed the file it wrote
  kTouched,    // a file's times or permissions changed
  kMovedIn,    // an entry was moved in whole, or renamed to its name
  kGone,       // an entry was deleted or moved away; name "": the watched folder itself
  kLost,       // the system dropped events: any entry may have changed
  kUnwatched,  // a folder made or moved in below could not be watched: folder
};

struct FolderEvent {
  Change change = Change::kLost;
  std::string folder;  // the folder whose entry it is
  std::string name;    // the entry's name in it
  std::string error;   // why, for kUnwatched
};

// Watches one folder, and the folders below it down to a depth, those made
// or moved in later too.
class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether the system says when a file's writer closes it (kClosed).
  static const bool kTellsClosing;

  // Starts watching folder and depth levels below it (-1: every level).
  // False with *error where the system cannot: no such folder, or its
  // limit of watches reached.
  bool Watch(const std::string& folder, int depth, std::string* error);
  // What a wait waits on (processes.h WaitForInterruptOr): ready when
  // events have come.
  intptr_t Handle() const;
  // The events that have come, without waiting.
  std::vector<FolderEvent> Take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#endif  // WEBPMIRROR_FOLDER_WATCH_H_
