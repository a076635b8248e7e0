// folder_watch.h on Linux: inotify, one watch for each folder.
#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

#include "files.h"
#include "folder_watch.h"

namespace platform {

const bool FolderWatch::kTellsClosing = true;

namespace {

const uint32_t kEntryEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                              IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                              IN_EXCL_UNLINK;

// One folder watched, and how many levels below it are watched too.
struct Watched {
  std::string folder;
  int depth;
};

Change ChangeOf(uint32_t mask) {
  if (mask & IN_CREATE) return Change::kMade;
  if (mask & IN_MODIFY) return Change::kWritten;
  if (mask & IN_CLOSE_WRITE) return Change::kClosed;
  if (mask & IN_ATTRIB) return Change::kTouched;
  if (mask & IN_MOVED_TO) return Change::kMovedIn;
  return Change::kGone;
}

}  // namespace

struct FolderWatch::Impl {
  int fd = -1;
  std::unordered_map<int, Watched> watched;  // by watch descriptor
  std::vector<FolderEvent> events;

  // Watches folder and its folders depth levels down; the first folder
  // that cannot be watched ends it, false.
  bool Add(const std::string& folder, int depth, std::string* error) {
    int wd = inotify_add_watch(fd, folder.c_str(), kEntryEvents);
    if (wd < 0) {
      *error = errno == ENOSPC ? "the system's limit of watches (fs.inotify.max_user_watches) "
                                 "is reached"
                               : strerror(errno);
      return false;
    }
    // A folder reached again, through a link, is watched once.
    if (!watched.emplace(wd, Watched{folder, depth}).second || depth == 0) return true;
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) return true;
    bool added = true;
    // readdir_r is deprecated; the stream has one reader.
    // cppcheck-suppress readdirCalled
    while (struct dirent* entry = readdir(entries)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = JoinPath(folder, name);
      bool is_folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat facts;
        is_folder = stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
      }
      if (is_folder && !Add(path, depth < 0 ? -1 : depth - 1, error)) {
        added = false;
        break;
      }
    }
    closedir(entries);
    return added;
  }

  // Stops watching folder and the folders below it.
  void Forget(const std::string& folder) {
    for (auto at = watched.begin(); at != watched.end();) {
      const std::string& path = at->second.folder;
      if (path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0) {
        inotify_rm_watch(fd, at->first);
        at = watched.erase(at);
      } else {
        ++at;
      }
    }
  }

  void Read(const struct inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      events.push_back({Change::kLost, "", "", ""});
      return;
    }
    auto found = watched.find(event.wd);
    if (found == watched.end()) return;
    const Watched folder = found->second;
    if (event.mask & IN_IGNORED) {
      watched.erase(found);
      return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      events.push_back({Change::kGone, folder.folder, "", ""});
      return;
    }
    const std::string name = event.len > 0 ? event.name : "";
    const std::string path = JoinPath(folder.folder, name);
    // A folder moved within the tree keeps its watches, which would name
    // it by its old path: watched again by the new one.
    if ((event.mask & IN_ISDIR) && (event.mask & IN_MOVED_FROM)) Forget(path);
    if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && folder.depth != 0) {
      std::string error;
      if (!Add(path, folder.depth < 0 ? -1 : folder.depth - 1, &error)) {
        events.push_back({Change::kUnwatched, path, "", error});
      }
    }
    events.push_back({ChangeOf(event.mask), folder.folder, name, ""});
  }
};

FolderWatch::FolderWatch() : impl_(new Impl) {
  impl_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FolderWatch::~FolderWatch() {
  if (impl_->fd >= 0) close(impl_->fd);
}

bool FolderWatch::Watch(const std::string& folder, int depth, std::string* error) {
  if (impl_->fd < 0) {
    *error = strerror(errno);
    return false;
  }
  return impl_->Add(folder, depth, error);
}

intptr_t FolderWatch::Handle() const { return impl_->fd; }

std::vector<FolderEvent> FolderWatch::Take() {
  // Aligned as the events in it are.
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t got = read(impl_->fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      impl_->Read(*event);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  std::vector<FolderEvent> taken;
  taken.swap(impl_->events);
  return taken;
}

}  // namespace platform
