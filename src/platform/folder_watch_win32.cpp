// folder_watch.h on Windows: ReadDirectoryChangesW over the folder's whole tree,
// its events read through one overlapped read at a time.
#include <windows.h>

#include <algorithm>

#include "files.h"
#include "folder_watch.h"
#include "windows_text.h"

namespace platform {

// Windows says when a file changed, never when its writer is done.
const bool FolderWatch::kTellsClosing = false;

namespace {

const DWORD kNotified = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                        FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

Change ChangeOf(DWORD action) {
  switch (action) {
    case FILE_ACTION_ADDED:
      return Change::kMade;
    case FILE_ACTION_MODIFIED:
      return Change::kWritten;
    case FILE_ACTION_RENAMED_NEW_NAME:
      return Change::kMovedIn;
    default:  // removed, or renamed away
      return Change::kGone;
  }
}

}  // namespace

struct FolderWatch::Impl {
  HANDLE folder_handle = INVALID_HANDLE_VALUE;
  HANDLE ready = nullptr;  // the overlapped read's event
  OVERLAPPED overlapped = {};
  std::string folder;
  int depth = 0;
  // DWORD-aligned, as the records in it are; under 64 kB, which a read
  // of a network folder takes at most.
  DWORD buffer[16 * 1024 - 16];
  bool reading = false;

  bool Read() {
    overlapped = {};
    overlapped.hEvent = ready;
    reading = ReadDirectoryChangesW(folder_handle, buffer, sizeof buffer, depth != 0, kNotified,
                                    nullptr, &overlapped, nullptr) != 0;
    return reading;
  }

  // The record's path below the folder: its folder and its name; false
  // for one deeper than the depth watched.
  bool Place(const FILE_NOTIFY_INFORMATION& record, FolderEvent* event) const {
    std::wstring below(record.FileName, record.FileNameLength / sizeof(WCHAR));
    size_t slash = below.find_last_of(L'\\');
    if (depth >= 0 && slash != std::wstring::npos &&
        std::count(below.begin(), below.end(), L'\\') > depth) {
      return false;
    }
    event->folder =
        slash == std::wstring::npos ? folder : JoinPath(folder, Narrow(below.substr(0, slash)));
    event->name = Narrow(slash == std::wstring::npos ? below : below.substr(slash + 1));
    return true;
  }
};

FolderWatch::FolderWatch() : impl_(new Impl) {
  impl_->ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

FolderWatch::~FolderWatch() {
  if (impl_->folder_handle != INVALID_HANDLE_VALUE) {
    CancelIo(impl_->folder_handle);
    // The read must be over before its buffer goes.
    DWORD bytes = 0;
    if (impl_->reading) GetOverlappedResult(impl_->folder_handle, &impl_->overlapped, &bytes, TRUE);
    CloseHandle(impl_->folder_handle);
  }
  if (impl_->ready != nullptr) CloseHandle(impl_->ready);
}

bool FolderWatch::Watch(const std::string& folder, int depth, std::string* error) {
  impl_->folder = folder;
  impl_->depth = depth;
  // Shared every way: the watch must not stop anyone renaming or deleting.
  impl_->folder_handle =
      CreateFileW(LongPath(folder).c_str(), FILE_LIST_DIRECTORY,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (impl_->folder_handle == INVALID_HANDLE_VALUE || impl_->ready == nullptr || !impl_->Read()) {
    *error = ErrorText(GetLastError(), folder);
    return false;
  }
  return true;
}

intptr_t FolderWatch::Handle() const { return reinterpret_cast<intptr_t>(impl_->ready); }

std::vector<FolderEvent> FolderWatch::Take() {
  std::vector<FolderEvent> events;
  if (!impl_->reading || WaitForSingleObject(impl_->ready, 0) != WAIT_OBJECT_0) return events;
  impl_->reading = false;
  DWORD bytes = 0;
  if (!GetOverlappedResult(impl_->folder_handle, &impl_->overlapped, &bytes, FALSE)) {
    // The folder is gone, or its drive or share.
    events.push_back({Change::kGone, impl_->folder, "", ""});
    return events;
  }
  ResetEvent(impl_->ready);
  if (bytes == 0) {
    // More than the buffer held: Windows kept none of them.
    events.push_back({Change::kLost, "", "", ""});
  }
  const char* at = reinterpret_cast<const char*>(impl_->buffer);
  for (DWORD offset = 0; bytes != 0;) {
    const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at + offset);
    FolderEvent event;
    event.change = ChangeOf(record->Action);
    if (impl_->Place(*record, &event)) events.push_back(event);
    if (record->NextEntryOffset == 0) break;
    offset += record->NextEntryOffset;
  }
  if (!impl_->Read()) events.push_back({Change::kGone, impl_->folder, "", ""});
  return events;
}

}  // namespace platform
