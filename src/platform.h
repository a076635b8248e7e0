// The few operating-system services the run needs. One implementation file
// per platform; nothing here starts a shell.
#ifndef WEBPMIRROR_PLATFORM_H_
#define WEBPMIRROR_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The separator that joins paths, and every character that separates them.
extern const char kSeparator;
extern const char kSeparators[];
// What the file name of a program ends with ("" or ".exe").
extern const char kProgramSuffix[];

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

// Names in a folder, without "." and ".." and without hidden entries, in no
// particular order. False with *error set when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error);

enum class MakeResult { kMade, kExisted, kFailed };
// Makes a folder and every missing folder above it.
MakeResult MakeFolders(const std::string& path, std::string* error);

bool RemoveFile(const std::string& path, std::string* error);

void Pause(int milliseconds);

int ProcessorCount();

// Child processes that share the run's console, directory and environment.
// Nobody waits for them at the end: they may outlive the run.
class Children {
 public:
  Children();
  ~Children();
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;

  // Starts args[0] with args; returns as soon as the child exists.
  bool Start(const std::vector<std::string>& args, std::string* error);
  // How many started children have not ended yet.
  int Running();
  // Blocks until at least one running child has ended.
  void WaitForOne();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#endif  // WEBPMIRROR_PLATFORM_H_
