// Paths, files and folders as the run needs them. One implementation file
// per platform.
#ifndef WEBPMIRROR_FILES_H_
#define WEBPMIRROR_FILES_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {

// The separator that joins paths, and every character that separates them.
extern const char kSeparator;
extern const char kSeparators[];
// Whether a path may begin with a drive or a share ("C:\", "\\server\share").
extern const bool kDrives;
// Characters that no file name here can hold: a listed name with one of
// them is not the name on disk but what the code page made of it.
extern const char kNotInNames[];

inline std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + kSeparator + name;
}

// The working directory, or "" with *error set.
std::string WorkingDirectory(std::string* error);

struct PathStatus {
  bool read = false;  // false when the status could not be read
  bool folder = false;
  bool regular = false;  // a regular file, or a link to one
};
PathStatus StatusOf(const std::string& path);

// Which file a path names, and which version of it: an encoder that changed
// its output shows in a new size or time, a link onto another folder in the
// same volume and index.
struct FileVersion {
  bool exists = false;
  bool regular = false;  // a regular file, or a link to one
  bool folder = false;   // a folder, or a link to one
  uint64_t volume = 0;   // device, or volume serial number
  uint64_t index = 0;    // inode, or file index
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's own unit, kTimeUnitNanoseconds long
};

// How long the unit of FileVersion::modified is: 1 ns on POSIX systems,
// 100 ns on Windows.
extern const int64_t kTimeUnitNanoseconds;

// The name of the kind of file system that holds path, as the system
// names it ("vfat", "exfat", "ext4"; Windows' "FAT32", "exFAT", "NTFS");
// "" when it cannot be told.
std::string FileSystemOf(const std::string& path);
FileVersion VersionOf(const std::string& path);

inline bool SameFile(const FileVersion& a, const FileVersion& b) {
  return a.exists && b.exists && a.volume == b.volume && a.index == b.index;
}
inline bool SameVersion(const FileVersion& a, const FileVersion& b) {
  return a.exists == b.exists &&
         (!a.exists || (SameFile(a, b) && a.size == b.size && a.modified == b.modified));
}

// A folder held open while a walk reads the versions and first bytes of
// many of its entries: each is then found by its name in the folder, not by
// a path walked again from the root. A folder that cannot be opened (not
// made yet) is read by paths, with the same results.
class OpenFolder {
 public:
  explicit OpenFolder(const std::string& path);
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  const std::string& path() const { return path_; }
  // Its names, as ListFolder gives them, once. Each that the listing itself
  // says is a folder, and no link, also goes into *folders: its status
  // needs no reading. False with *error set.
  bool List(std::vector<std::string>* names, std::unordered_set<std::string>* folders,
            std::string* error) const;
  // As VersionOf(JoinPath(path, name)).
  FileVersion VersionOf(const std::string& name) const;
  // The first size bytes of the file name in it, or as many as it has or
  // could be read.
  std::string ReadStart(const std::string& name, size_t size) const;
  // The last size bytes of the file name in it, or as many as it has or
  // could be read.
  std::string ReadEnd(const std::string& name, size_t size) const;

 private:
  std::string path_;
  intptr_t handle_;  // the system's, or -1
};

// The first size bytes of the regular file at path, or as many as it has
// or could be read; "" for anything but a regular file.
inline std::string ReadRegularStart(const std::string& path, size_t size) {
  size_t split = path.find_last_of(kSeparator);
  OpenFolder folder(path.substr(0, split));
  std::string name = path.substr(split + 1);
  // A pipe of that name would hold the run.
  return folder.VersionOf(name).regular ? folder.ReadStart(name, size) : "";
}

// The last size bytes of the regular file at path, as ReadRegularStart.
inline std::string ReadRegularEnd(const std::string& path, size_t size) {
  size_t split = path.find_last_of(kSeparator);
  OpenFolder folder(path.substr(0, split));
  std::string name = path.substr(split + 1);
  return folder.VersionOf(name).regular ? folder.ReadEnd(name, size) : "";
}

// The path as the file system finally reaches it, every link resolved; for
// a path not made yet, its nearest existing folder's, with the rest after it.
std::string FinalPath(const std::string& path);

// A key that two paths share exactly when the file system takes them for
// one file: the path itself, or its upper case where case does not count.
std::string SameFileKey(const std::string& path);

// Names in a folder, without "." and ".." and without hidden entries, in no
// particular order. False with *error set when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error);
// The same with the hidden entries too.
bool ListEveryName(const std::string& folder, std::vector<std::string>* names, std::string* error);

enum class MakeResult { kMade, kExisted, kFailed };
// Makes a folder and every missing folder above it.
MakeResult MakeFolders(const std::string& path, std::string* error);

// A scratch list of the run's, rewritten for each listing and read back
// through the same open file, locked the whole time against other runs
// that do the same: each reads only its own lists. An entry of its name
// that is not a plain file is replaced, never followed or waited on.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& path) : path_(path) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }
  // Replaces its bytes with text and reads them back into *read_back.
  // False with *error set.
  bool Write(const std::string& text, std::string* read_back, std::string* error);
  // Deletes the file of its name while holding that file's lock, whoever
  // made it. A missing one is no error.
  bool Remove(std::string* error);

 private:
  std::string path_;
  // Kept open from one listing to the next where another run may delete
  // the name meanwhile; -1 until then, or where it may not.
  intptr_t handle_ = -1;
};

// A file that one process at a time holds, with that process's id in it
// for the others to name; deleted once it is let go of.
class ProcessLock {
 public:
  ProcessLock() = default;
  ~ProcessLock();
  ProcessLock(const ProcessLock&) = delete;
  ProcessLock& operator=(const ProcessLock&) = delete;

  // Takes the file at path for this process, made if missing. False when
  // another holds it, with *holder its id (0 where it could not be read),
  // or with *error where it cannot be made.
  bool Take(const std::string& path, int* holder, std::string* error);

 private:
  std::string path_;
  intptr_t handle_ = -1;  // the system's descriptor or handle, while it is held
};

// Gives path the bytes of text, all at once: they go into a new file of
// the process's own beside it, which then takes its place. A crash, or
// another process doing the same, never leaves a file half written.
// False with *error set.
bool WriteWhole(const std::string& path, const std::string& text, std::string* error);

// A new file of the run's own, held open while the object lives: no other
// run deletes it then (RemoveUnheld), and it is deleted when the object
// goes, unless it was moved to a name of its own. The run writes it by
// its path; other processes may read it, and write it where it is.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Who may read the file made: the user alone, or whoever may read a
  // new file of the user's (as the umask says).
  enum class Readers { kUser, kAsNewFiles };
  // Makes the file at path, which must not exist yet. False with *error set.
  bool Make(const std::string& path, std::string* error, Readers readers = Readers::kUser);
  const std::string& path() const { return path_; }
  // Adds size bytes from bytes to the end of the file made. False with
  // *error set.
  bool Write(const char* bytes, size_t size, std::string* error) const;
  // Gives the file the bytes of text in place of what it held.
  bool Rewrite(const std::string& text, std::string* error) const;
  // Sets its modification time, in FileVersion::modified's unit.
  bool SetModified(int64_t modified, std::string* error) const;
  // Waits until its bytes, whoever wrote them, are on the disk: moved to
  // a name after that, a power cut cannot leave it there empty or cut short.
  bool Sync(std::string* error) const;
  // Moves the file to path, replacing what was there, all at once: from
  // then on the object no longer holds it, nor deletes it. False with
  // *error set, and the file still held.
  bool MoveTo(const std::string& path, std::string* error);

 private:
  std::string path_;
  intptr_t handle_ = -1;  // the system's, or -1
};

// Deletes the file at path, as a HeldFile made it, unless a HeldFile of a
// run still going holds it.
void RemoveUnheld(const std::string& path);

// Deletes a file. False with *error set.
bool RemoveFile(const std::string& path, std::string* error);

// Deletes an empty folder. False with *error set.
bool RemoveFolder(const std::string& path, std::string* error);

// What an entry itself is: a link is not followed.
enum class EntryKind { kNone, kFile, kFolder, kOther };  // other: a link, a pipe, a device
EntryKind EntryKindOf(const std::string& path);

}  // namespace platform

#endif  // WEBPMIRROR_FILES_H_
