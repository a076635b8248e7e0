/*
 * Provides file, pause and child-process services through POSIX calls; functions given an error
 * pointer put the system's message there when they fail. Start adds each new process id to a list
 * that Running and WaitForOne shorten as they reap children, so the count depends on those calls.
 */
#include <dirent.h>
#include <errno.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform.h"

namespace platform {

const char kSeparator = '/';
const char kSeparators[] = "/";
const char kProgramSuffix[] = "";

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

bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    *error = strerror(errno);
    return false;
  }
  // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  // readdir_r is deprecated; each stream here has a single reader.
  // cppcheck-suppress readdirCalled
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') names->push_back(entry->d_name);
  }
  // Saved before closedir, which may change errno.
  int read_error = errno;
  closedir(dir);
  if (read_error != 0) {
    *error = strerror(read_error);
    return false;
  }
  return true;
}

MakeResult MakeFolders(const std::string& path, std::string* error) {
  if (StatusOf(path).folder) return MakeResult::kExisted;
  // Makes each level from the top: "/a/b" gives "/a" at end 2, then "/a/b" at end 4. Starting at 1
  // avoids an empty name for the root.
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != kSeparator) continue;
    std::string level = path.substr(0, end);
    if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = strerror(errno);
      return MakeResult::kFailed;
    }
  }
  // A level that existed as a file makes mkdir fail with EEXIST only.
  if (!StatusOf(path).folder) {
    *error = strerror(ENOTDIR);
    return MakeResult::kFailed;
  }
  return MakeResult::kMade;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) == 0) return true;
  *error = strerror(errno);
  return false;
}

void Pause(int milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns. An interrupted nanosleep leaves the remaining time in
  // left, so the loop sleeps only that.
  struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int ProcessorCount() {
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

struct Children::Impl {
  std::vector<pid_t> running;
};

Children::Children() : impl_(new Impl) {}

Children::~Children() = default;

bool Children::Start(const std::vector<std::string>& args, std::string* error) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers borrow the strings of args, which outlive the spawn call; the list must end in a
  // null.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn returns its error number instead of setting errno.
  int result = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (result != 0) {
    *error = strerror(result);
    return false;
  }
  impl_->running.push_back(pid);
  return true;
}

int Children::Running() {
  std::vector<pid_t>& running = impl_->running;
  // With WNOHANG, 0 means still running; a reaped child and a failed wait both drop the id.
  running.erase(std::remove_if(running.begin(), running.end(),
                               [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                running.end());
  return static_cast<int>(running.size());
}

void Children::WaitForOne() {
  std::vector<pid_t>& running = impl_->running;
  while (!running.empty()) {
    // Takes any child of the process; one that is not in the list is reaped and the wait goes on.
    pid_t pid = waitpid(-1, nullptr, 0);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) {  // no children left at all
      running.clear();
      return;
    }
    auto found = std::find(running.begin(), running.end(), pid);
    if (found != running.end()) {
      running.erase(found);
      return;
    }
  }
}

}  // namespace platform
