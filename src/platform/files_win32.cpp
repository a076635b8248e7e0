// files.h on Windows, through the 8-bit ("A") calls, whose code page the
// manifest makes UTF-8, and the wide calls where those fall short.
#include <windows.h>

#include <direct.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "files.h"
#include "windows_text.h"
#include "wintext.h"

namespace platform {

const char kSeparator = '\\';
const char kSeparators[] = "\\/";
const bool kDrives = true;
const char kNotInNames[] = "\\/:*?\"<>|";
const int64_t kTimeUnitNanoseconds = 100;

std::string ErrorText(DWORD code, const std::string& subject) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && strchr("\r\n ", message.back()) != nullptr) message.pop_back();
  return FillInserts(message, "'" + subject + "'");
}

std::string WorkingDirectory(std::string* error) {
  char* cwd = _getcwd(nullptr, 0);
  if (cwd == nullptr) {
    *error = strerror(errno);
    return "";
  }
  std::string path = cwd;
  free(cwd);
  return path;
}

PathStatus StatusOf(const std::string& path) {
  PathStatus status;
  // The 64-bit form: the plain one fails on files over 2 GB.
  struct _stat64 buf;
  if (_stat64(path.c_str(), &buf) != 0) return status;
  status.read = true;
  status.folder = (buf.st_mode & _S_IFDIR) != 0;
  status.regular = (buf.st_mode & _S_IFMT) == _S_IFREG;
  return status;
}

// The path as the wide calls take it, in the code page of the 8-bit ones.
static std::wstring Wide(const std::string& path) {
  int length =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], length);
  return wide;
}

std::wstring LongPath(const std::string& path) {
  std::wstring wide = Wide(path);
  if (wide.size() < MAX_PATH || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  if (wide.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC" + wide.substr(1);
  if (wide.size() > 2 && wide[1] == L':') return L"\\\\?\\" + wide;
  return wide;
}

FileVersion VersionOf(const std::string& path) {
  FileVersion version;
  // Attributes only, folders too, and without getting in a writer's way.
  HANDLE file = CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return version;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    version.exists = true;
    version.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    version.regular = GetFileType(file) == FILE_TYPE_DISK && !version.folder;
    version.volume = info.dwVolumeSerialNumber;
    version.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    version.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    version.modified =
        static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                             info.ftLastWriteTime.dwLowDateTime);
  }
  CloseHandle(file);
  return version;
}

// Windows finds a name in a folder by its path in any case: the folder is
// only named.
OpenFolder::OpenFolder(const std::string& path) : path_(path), handle_(-1) {}

OpenFolder::~OpenFolder() = default;

FileVersion OpenFolder::VersionOf(const std::string& name) const {
  return platform::VersionOf(JoinPath(path_, name));
}

// Up to size bytes of the file at path: its first, or with from_end its
// last; as many as it has or could be read.
static std::string ReadPart(const std::string& path, size_t size, bool from_end) {
  HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  LARGE_INTEGER length, from;
  from.QuadPart = 0;
  if (from_end && GetFileSizeEx(file, &length) && length.QuadPart > static_cast<LONGLONG>(size)) {
    from.QuadPart = length.QuadPart - static_cast<LONGLONG>(size);
  }
  std::string part(size, '\0');
  DWORD done = 0;
  if (!SetFilePointerEx(file, from, nullptr, FILE_BEGIN) ||
      !ReadFile(file, &part[0], static_cast<DWORD>(size), &done, nullptr)) {
    done = 0;
  }
  CloseHandle(file);
  part.resize(done);
  return part;
}

std::string OpenFolder::ReadStart(const std::string& name, size_t size) const {
  return ReadPart(JoinPath(path_, name), size, false);
}

std::string OpenFolder::ReadEnd(const std::string& name, size_t size) const {
  return ReadPart(JoinPath(path_, name), size, true);
}

std::string Narrow(const std::wstring& wide) {
  int length = static_cast<int>(wide.size());
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &text[0], bytes, nullptr, nullptr);
  return text;
}

std::string FinalPath(const std::string& path) {
  HANDLE file =
      CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    size_t slash = path.find_last_of(kSeparators);
    if ((code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) ||
        slash == std::string::npos || slash == 0) {
      return path;
    }
    return JoinPath(FinalPath(path.substr(0, slash)), path.substr(slash + 1));
  }
  wchar_t buf[32768];
  DWORD length = GetFinalPathNameByHandleW(file, buf, 32768, FILE_NAME_NORMALIZED);
  CloseHandle(file);
  if (length == 0 || length >= 32768) return path;
  std::wstring final_path(buf, length);
  // The long form it gives back, as the run writes paths.
  if (final_path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return Narrow(L"\\" + final_path.substr(7));
  if (final_path.compare(0, 4, L"\\\\?\\") == 0) return Narrow(final_path.substr(4));
  return Narrow(final_path);
}

std::string SameFileKey(const std::string& path) {
  std::wstring wide = Wide(path);
  int length = static_cast<int>(wide.size());
  CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
  // UTF-8 keeps every character apart, where the code page might merge two.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string key(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, &key[0], bytes, nullptr, nullptr);
  return key;
}

std::string FileSystemOf(const std::string& path) {
  wchar_t volume[MAX_PATH + 1], name[MAX_PATH + 1];
  if (!GetVolumePathNameW(LongPath(path).c_str(), volume, MAX_PATH + 1) ||
      !GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1)) {
    return "";
  }
  return Narrow(name);
}

static bool ListNames(const std::string& folder, bool with_hidden, std::vector<std::string>* names,
                      std::unordered_set<std::string>* folders, std::string* error) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    *error = ErrorText(GetLastError(), folder);
    return false;
  }
  do {
    std::string name = found.cFileName;
    bool hidden = (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    if (name == "." || name == ".." || (hidden && !with_hidden)) continue;
    names->push_back(name);
    const DWORD kind =
        found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    if (folders != nullptr && kind == FILE_ATTRIBUTE_DIRECTORY) folders->insert(name);
  } while (FindNextFileA(find, &found));
  DWORD last = GetLastError();
  FindClose(find);
  if (last != ERROR_NO_MORE_FILES) {
    *error = ErrorText(last, folder);
    return false;
  }
  return true;
}

bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  return ListNames(folder, false, names, nullptr, error);
}

bool ListEveryName(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  return ListNames(folder, true, names, nullptr, error);
}

bool OpenFolder::List(std::vector<std::string>* names, std::unordered_set<std::string>* folders,
                      std::string* error) const {
  return ListNames(path_, false, names, folders, error);
}

MakeResult MakeFolders(const std::string& path, std::string* error) {
  if (StatusOf(path).folder) return MakeResult::kExisted;
  // Levels above the last may fail harmlessly (a drive, a share, one that
  // exists); the last one tells.
  for (size_t end = path.find_first_of(kSeparators, 1); end != std::string::npos;
       end = path.find_first_of(kSeparators, end + 1)) {
    CreateDirectoryA(path.substr(0, end).c_str(), nullptr);
  }
  if (CreateDirectoryA(path.c_str(), nullptr)) return MakeResult::kMade;
  DWORD code = GetLastError();
  if (StatusOf(path).folder) return MakeResult::kExisted;
  *error = ErrorText(code, path);
  return MakeResult::kFailed;
}

// Opens an existing or new plain file for reading and writing, never what a
// link of that name points to. INVALID_HANDLE_VALUE with *error set.
static HANDLE OpenRegular(const std::string& path, DWORD disposition, std::string* error) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileA(path.c_str());  // the link, not its target
  }
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    *error = ErrorText(code, path);
    SetLastError(code);
    return file;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    *error = "not a regular file";
    CloseHandle(file);
    SetLastError(ERROR_INVALID_FUNCTION);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

static bool Lock(HANDLE file, const std::string& path, OVERLAPPED* whole, std::string* error) {
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, whole)) return true;
  *error = ErrorText(GetLastError(), path);
  return false;
}

static bool Replace(HANDLE file, const std::string& text, std::string* read_back) {
  DWORD done;
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0 || !SetEndOfFile(file) ||
      !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) ||
      done != text.size() || SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) {
    return false;
  }
  read_back->clear();
  char buf[65536];
  for (;;) {
    if (!ReadFile(file, buf, sizeof buf, &done, nullptr)) return false;
    if (done == 0) return true;
    read_back->append(buf, done);
  }
}

// Opens a scratch file that another run may be deleting: refused while the
// delete is pending, it is gone once that run closes it, a moment later.
// One that is there, readable, and still refused is refused for good.
static HANDLE OpenScratch(const std::string& path, std::string* error) {
  const ULONGLONG kGiveUpMs = 10000;
  ULONGLONG give_up = GetTickCount64() + kGiveUpMs;
  for (;;) {
    HANDLE file = OpenRegular(path, OPEN_ALWAYS, error);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD code = GetLastError();
    bool pending = (code == ERROR_ACCESS_DENIED || code == ERROR_DELETE_PENDING) &&
                   GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (!pending || GetTickCount64() > give_up) return file;
    Sleep(1);
  }
}

// The lock is on a byte far past the id, which the others may read.
const DWORD kLockedByte = 1 << 20;

ProcessLock::~ProcessLock() {
  if (handle_ < 0) return;
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  // Deleted while still held: no other process takes the name and then
  // loses it to this one's deleting.
  DeleteFileA(path_.c_str());
  CloseHandle(file);
}

bool ProcessLock::Take(const std::string& path, int* holder, std::string* error) {
  for (;;) {
    HANDLE file = OpenScratch(path, error);
    if (file == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED at = {};
    at.Offset = kLockedByte;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      DWORD code = GetLastError();
      if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        char text[16] = {};
        DWORD got = 0;
        *holder = ReadFile(file, text, sizeof text - 1, &got, nullptr)
                      ? static_cast<int>(strtol(text, nullptr, 10))
                      : 0;
      } else {
        *error = ErrorText(code, path);
      }
      CloseHandle(file);
      return false;
    }
    // The holder before may have deleted it while this one opened it:
    // what counts is the file at the name.
    BY_HANDLE_FILE_INFORMATION opened;
    FileVersion named = VersionOf(path);
    if (GetFileInformationByHandle(file, &opened) && named.exists &&
        named.volume == opened.dwVolumeSerialNumber &&
        named.index ==
            ((static_cast<uint64_t>(opened.nFileIndexHigh) << 32) | opened.nFileIndexLow)) {
      const std::string id = std::to_string(GetCurrentProcessId()) + "\r\n";
      DWORD done = 0;
      if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0 || !SetEndOfFile(file) ||
          !WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &done, nullptr) ||
          done != id.size()) {
        *error = ErrorText(GetLastError(), path);
        CloseHandle(file);
        return false;
      }
      path_ = path;
      handle_ = reinterpret_cast<intptr_t>(file);
      return true;
    }
    CloseHandle(file);
  }
}

ScratchFile::~ScratchFile() = default;

// Opened for each listing: held between them, a name that another run
// deletes would stay pending, and every run's open of it refused, until
// this one ends.
bool ScratchFile::Write(const std::string& text, std::string* read_back, std::string* error) {
  const std::string& path = path_;
  HANDLE file = OpenScratch(path, error);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole = {};
  // Emptied only once locked: another run may be reading it back.
  bool done = Lock(file, path, &whole, error);
  if (done) {
    if (!Replace(file, text, read_back)) {
      *error = ErrorText(GetLastError(), path);
      done = false;
    }
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  }
  CloseHandle(file);
  return done;
}

// Another run deleting the same scratch file: it is gone, or about to be.
static bool DeletedByAnother(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_ACCESS_DENIED || code == ERROR_DELETE_PENDING;
}

bool ScratchFile::Remove(std::string* error) {
  const std::string& path = path_;
  HANDLE file = OpenRegular(path, OPEN_EXISTING, error);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
           (DeletedByAnother(code) && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES);
  }
  OVERLAPPED whole = {};
  bool removed = Lock(file, path, &whole, error);
  if (removed) {
    // Gone once the last handle to it closes: ours, just below.
    if (!DeleteFileA(path.c_str()) && !DeletedByAnother(GetLastError())) {
      *error = ErrorText(GetLastError(), path);
      removed = false;
    }
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  }
  CloseHandle(file);
  return removed;
}

bool WriteWhole(const std::string& path, const std::string& text, std::string* error) {
  std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = CreateFileW(LongPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrorText(GetLastError(), temporary);
    return false;
  }
  // On disk before the name moves onto it: a crash leaves the old or the new.
  DWORD done = 0;
  bool written = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
                 done == text.size() && FlushFileBuffers(file);
  DWORD code = GetLastError();
  CloseHandle(file);
  if (written && MoveFileExW(LongPath(temporary).c_str(), LongPath(path).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  *error = ErrorText(written ? GetLastError() : code, path);
  DeleteFileW(LongPath(temporary).c_str());
  return false;
}

HeldFile::~HeldFile() {
  if (handle_ < 0) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  DeleteFileW(LongPath(path_).c_str());
}

// The handle that holds a file: shared for reading and writing, never for
// deleting, which is what holds it against another run. Reading only
// itself, so that a reader that shares no writing can open it.
static HANDLE Hold(const std::string& path, DWORD disposition) {
  return CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A handle of its own to write a held file, or to set its time.
static HANDLE OpenHeld(const std::string& path, DWORD access) {
  return CreateFileW(LongPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Readers: a new file takes the folder's permissions, whoever makes it.
bool HeldFile::Make(const std::string& path, std::string* error, Readers) {
  HANDLE file = Hold(path, CREATE_NEW);
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrorText(GetLastError(), path);
    return false;
  }
  path_ = path;
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

bool HeldFile::Write(const char* bytes, size_t size, std::string* error) const {
  // The held handle only reads: writing takes a handle of its own, which
  // adds to the end.
  HANDLE file = OpenHeld(path_, FILE_APPEND_DATA);
  bool written = file != INVALID_HANDLE_VALUE;
  for (size_t done = 0; written && done < size;) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 30));
    written = WriteFile(file, bytes + done, chunk, &n, nullptr) && n > 0;
    done += n;
  }
  if (!written) *error = ErrorText(GetLastError(), path_);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return written;
}

bool HeldFile::Rewrite(const std::string& text, std::string* error) const {
  HANDLE file = OpenHeld(path_, GENERIC_WRITE);
  bool emptied = file != INVALID_HANDLE_VALUE && SetEndOfFile(file);
  if (!emptied) *error = ErrorText(GetLastError(), path_);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return emptied && Write(text.data(), text.size(), error);
}

bool HeldFile::SetModified(int64_t modified, std::string* error) const {
  HANDLE file = OpenHeld(path_, FILE_WRITE_ATTRIBUTES);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(modified));
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(modified) >> 32);
  bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &time);
  if (!set) *error = ErrorText(GetLastError(), path_);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return set;
}

bool HeldFile::Sync(std::string* error) const {
  // Only a handle that may write can flush.
  HANDLE file = OpenHeld(path_, GENERIC_WRITE);
  bool synced = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
  if (!synced) *error = ErrorText(GetLastError(), path_);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return synced;
}

bool HeldFile::MoveTo(const std::string& path, std::string* error) {
  // A held file cannot be moved: it is let go for as long as the move takes.
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  if (MoveFileExW(LongPath(path_).c_str(), LongPath(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    handle_ = -1;
    return true;
  }
  *error = ErrorText(GetLastError(), path);
  HANDLE held = Hold(path_, OPEN_EXISTING);
  if (held == INVALID_HANDLE_VALUE) DeleteFileW(LongPath(path_).c_str());
  handle_ = reinterpret_cast<intptr_t>(held);
  return false;
}

void RemoveUnheld(const std::string& path) { DeleteFileW(LongPath(path).c_str()); }

bool RemoveFile(const std::string& path, std::string* error) {
  if (DeleteFileW(LongPath(path).c_str())) return true;
  *error = ErrorText(GetLastError(), path);
  return false;
}

bool RemoveFolder(const std::string& path, std::string* error) {
  if (RemoveDirectoryW(LongPath(path).c_str())) return true;
  *error = ErrorText(GetLastError(), path);
  return false;
}

EntryKind EntryKindOf(const std::string& path) {
  DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kNone;
  // A junction or a symbolic link, to a folder or a file.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kOther;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::kFolder : EntryKind::kFile;
}

}  // namespace platform
