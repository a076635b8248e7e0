#include <windows.h>

#include <direct.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform.h"

namespace platform {

const char kSeparator = '\\';
const char kSeparators[] = "\\/";
const char kProgramSuffix[] = ".exe";

static std::string ErrorText(DWORD code) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && strchr("\r\n ", message.back()) != nullptr) message.pop_back();
  return message;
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

bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    *error = ErrorText(GetLastError());
    return false;
  }
  do {
    std::string name = found.cFileName;
    bool hidden = (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    if (name != "." && name != ".." && !hidden) names->push_back(name);
  } while (FindNextFileA(find, &found));
  DWORD last = GetLastError();
  FindClose(find);
  if (last != ERROR_NO_MORE_FILES) {
    *error = ErrorText(last);
    return false;
  }
  return true;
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
  *error = ErrorText(code);
  return MakeResult::kFailed;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (DeleteFileA(path.c_str())) return true;
  *error = ErrorText(GetLastError());
  return false;
}

void Pause(int milliseconds) { Sleep(milliseconds); }

int ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<int>(info.dwNumberOfProcessors);
}

// Quotes one argument so that the C runtime splits it back unchanged:
// backslashes are literal unless they come before a quote.
static std::string Quote(const std::string& arg) {
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

struct Children::Impl {
  STARTUPINFOA si = {};
  std::vector<HANDLE> running;

  void Forget(size_t index) {
    CloseHandle(running[index]);
    running.erase(running.begin() + index);
  }
};

Children::Children() : impl_(new Impl) {
  impl_->si.cb = sizeof impl_->si;
  impl_->si.dwFlags = STARTF_USESHOWWINDOW;
  impl_->si.wShowWindow = SW_SHOWNORMAL;
}

Children::~Children() {
  for (HANDLE process : impl_->running) CloseHandle(process);
}

bool Children::Start(const std::vector<std::string>& args, std::string* error) {
  std::string cmd;
  for (const std::string& arg : args) cmd += (cmd.empty() ? "" : " ") + Quote(arg);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &impl_->si,
                      &pi)) {
    *error = ErrorText(GetLastError());
    return false;
  }
  CloseHandle(pi.hThread);
  impl_->running.push_back(pi.hProcess);
  return true;
}

int Children::Running() {
  for (size_t i = impl_->running.size(); i-- > 0;) {
    if (WaitForSingleObject(impl_->running[i], 0) == WAIT_OBJECT_0) impl_->Forget(i);
  }
  return static_cast<int>(impl_->running.size());
}

void Children::WaitForOne() {
  if (impl_->running.empty()) return;
  DWORD count = static_cast<DWORD>(std::min<size_t>(impl_->running.size(), MAXIMUM_WAIT_OBJECTS));
  DWORD result = WaitForMultipleObjects(count, impl_->running.data(), FALSE, INFINITE);
  if (result < WAIT_OBJECT_0 + count) impl_->Forget(result - WAIT_OBJECT_0);
}

}  // namespace platform
