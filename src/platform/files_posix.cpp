// files.h on Linux.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "files.h"

namespace platform {

const char kSeparator = '/';
const char kSeparators[] = "/";
const bool kDrives = false;
const char kNotInNames[] = "/";
const int64_t kTimeUnitNanoseconds = 1;

std::string WorkingDirectory(std::string* error) {
  char* cwd = getcwd(nullptr, 0);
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
  struct stat buf;
  if (stat(path.c_str(), &buf) != 0) return status;
  status.read = true;
  status.folder = S_ISDIR(buf.st_mode);
  status.regular = S_ISREG(buf.st_mode);
  return status;
}

static FileVersion VersionFrom(const struct stat& buf) {
  FileVersion version;
  version.exists = true;
  version.regular = S_ISREG(buf.st_mode);
  version.folder = S_ISDIR(buf.st_mode);
  version.volume = buf.st_dev;
  version.index = buf.st_ino;
  version.size = static_cast<uint64_t>(buf.st_size);
  version.modified = static_cast<int64_t>(buf.st_mtim.tv_sec) * 1000000000 + buf.st_mtim.tv_nsec;
  return version;
}

FileVersion VersionOf(const std::string& path) {
  struct stat buf;
  return stat(path.c_str(), &buf) == 0 ? VersionFrom(buf) : FileVersion();
}

OpenFolder::OpenFolder(const std::string& path)
    : path_(path), handle_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OpenFolder::~OpenFolder() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

// AT_FDCWD takes a path: a folder that could not be opened is read by paths.
static int FolderOf(intptr_t handle) { return handle >= 0 ? static_cast<int>(handle) : AT_FDCWD; }

FileVersion OpenFolder::VersionOf(const std::string& name) const {
  std::string where = handle_ >= 0 ? name : JoinPath(path_, name);
  struct stat buf;
  return fstatat(FolderOf(handle_), where.c_str(), &buf, 0) == 0 ? VersionFrom(buf) : FileVersion();
}

// Up to size bytes of the file where in folder: its first, or with
// from_end its last; as many as it has or could be read. Never waits on
// a pipe that took the name.
static std::string ReadPart(int folder, const std::string& where, size_t size, bool from_end) {
  int fd = openat(folder, where.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat buf;
  uint64_t from = 0;
  if (from_end && fstat(fd, &buf) == 0 && static_cast<uint64_t>(buf.st_size) > size) {
    from = static_cast<uint64_t>(buf.st_size) - size;
  }
  std::string part(size, '\0');
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, &part[done], size - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  part.resize(done);
  return part;
}

// The names of a listing, without "." and "..", and without the hidden
// ones unless asked; each that its entry says is a folder, no link, also
// into *folders where given.
static void AddListed(const char* name, bool folder, bool hidden, std::vector<std::string>* names,
                      std::unordered_set<std::string>* folders) {
  if (name[0] == '.' && (!hidden || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)) return;
  names->push_back(name);
  if (folder && folders != nullptr) folders->insert(name);
}

bool OpenFolder::List(std::vector<std::string>* names, std::unordered_set<std::string>* folders,
                      std::string* error) const {
  // A folder not opened is listed by its path, which says why it cannot be.
  if (handle_ < 0) return ListFolder(path_, names, error);
  // Read from the descriptor that reads the entries' versions after: a
  // stream of its own would open the folder again and read its status.
  alignas(struct dirent64) char records[32768];
  for (;;) {
    ssize_t size = getdents64(static_cast<int>(handle_), records, sizeof records);
    if (size < 0 && errno == EINTR) continue;
    if (size < 0) {
      *error = strerror(errno);
      return false;
    }
    if (size == 0) return true;
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(records + at);
      AddListed(entry->d_name, entry->d_type == DT_DIR, false, names, folders);
      at += entry->d_reclen;
    }
  }
}

std::string OpenFolder::ReadStart(const std::string& name, size_t size) const {
  return ReadPart(FolderOf(handle_), handle_ >= 0 ? name : JoinPath(path_, name), size, false);
}

std::string OpenFolder::ReadEnd(const std::string& name, size_t size) const {
  return ReadPart(FolderOf(handle_), handle_ >= 0 ? name : JoinPath(path_, name), size, true);
}

std::string FinalPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved != nullptr) {
    std::string final_path = resolved;
    free(resolved);
    return final_path;
  }
  size_t slash = path.find_last_of(kSeparator);
  if (errno != ENOENT || slash == std::string::npos || slash == 0) return path;
  return JoinPath(FinalPath(path.substr(0, slash)), path.substr(slash + 1));
}

std::string SameFileKey(const std::string& path) { return path; }

std::string FileSystemOf(const std::string& path) {
  struct statfs facts;
  if (statfs(path.c_str(), &facts) != 0) return "";
  // The kinds whose times are coarser than a nanosecond, by their magic
  // numbers (linux/magic.h and the file systems' own).
  switch (static_cast<uint64_t>(facts.f_type)) {
    case 0x4d44:
      return "vfat";
    case 0x2011bab0:
      return "exfat";
    case 0x482b:
      return "hfsplus";
    case 0x9660:
      return "iso9660";
    case 0x5346544e:
    case 0x7366746e:
      return "ntfs";
    case 0x65735546:  // fuse and fuseblk alike
      return "fuse";
    case 0xff534d42:
    case 0xfe534d42:
    case 0x517b:
      return "cifs";
    // Network ones, which tell no events of other machines' changes.
    case 0x6969:
      return "nfs";
    case 0x01021997:
      return "9p";
    default:
      return "other";
  }
}

static bool ListNames(const std::string& folder, bool hidden, std::vector<std::string>* names,
                      std::string* error) {
  DIR* stream = opendir(folder.c_str());
  if (stream == nullptr) {
    *error = strerror(errno);
    return false;
  }
  errno = 0;
  // readdir_r is deprecated; each stream here has a single reader.
  // cppcheck-suppress readdirCalled
  while (struct dirent* entry = readdir(stream))
    AddListed(entry->d_name, false, hidden, names, nullptr);
  int read_error = errno;
  closedir(stream);
  if (read_error != 0) {
    *error = strerror(read_error);
    return false;
  }
  return true;
}

bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  return ListNames(folder, false, names, error);
}

bool ListEveryName(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  return ListNames(folder, true, names, error);
}

MakeResult MakeFolders(const std::string& path, std::string* error) {
  if (StatusOf(path).folder) return MakeResult::kExisted;
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != kSeparator) continue;
    std::string level = path.substr(0, end);
    if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = strerror(errno);
      return MakeResult::kFailed;
    }
  }
  // mkdir gives EEXIST for a last level that is a file, too.
  if (!StatusOf(path).folder) {
    *error = strerror(ENOTDIR);
    return MakeResult::kFailed;
  }
  return MakeResult::kMade;
}

// Opens path for reading and writing without following a link or waiting
// on a pipe; anything but a regular file is refused. -1 with *error set.
static int OpenRegular(const std::string& path, int flags, std::string* error) {
  int fd = open(path.c_str(), flags | O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = strerror(errno);
    return -1;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    *error = "not a regular file";
    close(fd);
    errno = EINVAL;  // not ENOENT, whatever came before
    return -1;
  }
  return fd;
}

static bool Lock(int fd, std::string* error) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      *error = strerror(errno);
      return false;
    }
  }
  return true;
}

// Writes text at the start of fd, whatever its offset.
static bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Opens path as a scratch file: a link, pipe or device of that name is not
// the run's to follow or wait on; a folder is left for open to refuse.
// -1 with *error set.
static int OpenScratch(const std::string& path, std::string* error) {
  struct stat entry;
  if (lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode) &&
      unlink(path.c_str()) != 0) {
    *error = strerror(errno);
    return -1;
  }
  return OpenRegular(path, O_CREAT, error);
}

// The first size bytes of fd into *text, which must be all it holds: a
// longer earlier list is cut to them.
static bool ReadBack(int fd, size_t size, std::string* text) {
  // One byte more shows a longer list: most lists are no shorter than the
  // one before, and need no cut.
  text->assign(size + 1, '\0');
  ssize_t read_size;
  // A regular file gives fewer bytes than asked only at its end.
  do {
    read_size = pread(fd, text->data(), size + 1, 0);
  } while (read_size < 0 && errno == EINTR);
  if (read_size < 0) return false;
  const size_t done = static_cast<size_t>(read_size);
  text->resize(std::min(done, size));
  return done <= size || ftruncate(fd, static_cast<off_t>(size)) == 0;
}

ScratchFile::~ScratchFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool ScratchFile::Write(const std::string& text, std::string* read_back, std::string* error) {
  // Kept open: a run that deletes the name meanwhile leaves this one its
  // own file, which no other run reads.
  if (handle_ < 0) handle_ = OpenScratch(path_, error);
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  // Changed only once locked: another run may be reading it back. Written
  // over in place: emptied first, the file system would free its blocks
  // and flush the new ones, at every folder of the walk.
  if (!Lock(fd, error)) return false;
  const bool done = WriteAll(fd, text) && ReadBack(fd, text.size(), read_back);
  if (!done) *error = strerror(errno);
  flock(fd, LOCK_UN);
  return done;
}

bool ScratchFile::Remove(std::string* error) {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
  int fd = OpenRegular(path_, 0, error);
  if (fd < 0 && errno == ENOENT) return true;
  if (fd < 0) {
    // Not a file of the run's own: delete the entry itself, unlocked.
    if (unlink(path_.c_str()) == 0) return true;
    *error = strerror(errno);
    return false;
  }
  bool removed = Lock(fd, error);
  // Another run may have deleted it while we waited for the lock.
  if (removed && unlink(path_.c_str()) != 0 && errno != ENOENT) {
    *error = strerror(errno);
    removed = false;
  }
  close(fd);
  return removed;
}

ProcessLock::~ProcessLock() {
  if (handle_ < 0) return;
  // Deleted while still held: no other process takes the name and then
  // loses it to this one's deleting.
  unlink(path_.c_str());
  close(static_cast<int>(handle_));
}

// The process id that the file fd holds, 0 for none.
static int HolderIn(int fd) {
  char text[16] = {};
  ssize_t got = pread(fd, text, sizeof text - 1, 0);
  return got > 0 ? static_cast<int>(strtol(text, nullptr, 10)) : 0;
}

bool ProcessLock::Take(const std::string& path, int* holder, std::string* error) {
  for (;;) {
    int fd = OpenScratch(path, error);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        *holder = HolderIn(fd);
      } else {
        *error = strerror(errno);
      }
      close(fd);
      return false;
    }
    // The holder before may have deleted it while this one opened it:
    // what counts is the file at the name.
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
      const std::string id = std::to_string(getpid()) + "\n";
      if (ftruncate(fd, 0) != 0 || !WriteAll(fd, id)) {
        *error = strerror(errno);
        close(fd);
        return false;
      }
      path_ = path;
      handle_ = fd;
      return true;
    }
    close(fd);
  }
}

bool WriteWhole(const std::string& path, const std::string& text, std::string* error) {
  std::string temporary = path + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = strerror(errno);
    return false;
  }
  // On disk before the name moves onto it: a crash leaves the old or the new.
  bool done = WriteAll(fd, text) && fsync(fd) == 0;
  done = close(fd) == 0 && done && rename(temporary.c_str(), path.c_str()) == 0;
  if (!done) {
    *error = strerror(errno);
    unlink(temporary.c_str());
  }
  return done;
}

HeldFile::~HeldFile() {
  if (handle_ < 0) return;
  unlink(path_.c_str());
  close(static_cast<int>(handle_));
}

bool HeldFile::Make(const std::string& path, std::string* error, Readers readers) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                readers == Readers::kUser ? 0600 : 0666);
  if (fd < 0) {
    *error = strerror(errno);
    return false;
  }
  // Held by its lock. Another run may have taken the file for a left one
  // between the two calls: then it is gone, and this one is not made.
  struct stat made;
  bool locked = flock(fd, LOCK_EX) == 0 && fstat(fd, &made) == 0;
  if (!locked || made.st_nlink == 0) {
    *error = locked ? "deleted by another run as it was made" : strerror(errno);
    close(fd);
    return false;
  }
  path_ = path;
  handle_ = fd;
  return true;
}

bool HeldFile::Write(const char* bytes, size_t size, std::string* error) const {
  for (size_t done = 0; done < size;) {
    ssize_t n = write(static_cast<int>(handle_), bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = strerror(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool HeldFile::Rewrite(const std::string& text, std::string* error) const {
  // The descriptor's offset is where the run last wrote, not the encoder.
  if (ftruncate(static_cast<int>(handle_), 0) != 0 ||
      lseek(static_cast<int>(handle_), 0, SEEK_SET) != 0) {
    *error = strerror(errno);
    return false;
  }
  return Write(text.data(), text.size(), error);
}

bool HeldFile::SetModified(int64_t modified, std::string* error) const {
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modified / 1000000000);
  times[1].tv_nsec = static_cast<long>(modified % 1000000000);
  if (times[1].tv_nsec < 0) {  // before 1970
    times[1].tv_nsec += 1000000000;
    --times[1].tv_sec;
  }
  if (futimens(static_cast<int>(handle_), times) == 0) return true;
  *error = strerror(errno);
  return false;
}

bool HeldFile::Sync(std::string* error) const {
  if (fdatasync(static_cast<int>(handle_)) == 0) return true;
  *error = strerror(errno);
  return false;
}

bool HeldFile::MoveTo(const std::string& path, std::string* error) {
  if (rename(path_.c_str(), path.c_str()) != 0) {
    *error = strerror(errno);
    return false;
  }
  close(static_cast<int>(handle_));
  handle_ = -1;
  return true;
}

void RemoveUnheld(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held, named;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
      lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
      named.st_dev == held.st_dev) {
    unlink(path.c_str());
  }
  close(fd);
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) == 0) return true;
  *error = strerror(errno);
  return false;
}

bool RemoveFolder(const std::string& path, std::string* error) {
  if (rmdir(path.c_str()) == 0) return true;
  *error = strerror(errno);
  return false;
}

EntryKind EntryKindOf(const std::string& path) {
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0) return EntryKind::kNone;
  if (S_ISREG(entry.st_mode)) return EntryKind::kFile;
  return S_ISDIR(entry.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
}

}  // namespace platform
