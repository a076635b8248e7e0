#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

#include "harness.h"
#include "wintext.h"

namespace {

// Generous: where the kernel runs 32-bit Wine itself, a start of the 32-bit
// build takes most of a second, and the largest run starts 2,000 encoders.
const DWORD kTimeoutMs = 20 * 60 * 1000;

HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

HANDLE TempFile() {
  char folder[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "wmt", 0, name);
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// The text a program wrote, with its line ends as the tests write them.
std::string ReadText(HANDLE file) {
  std::string text;
  char buf[4096];
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  DWORD n;
  while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  CloseHandle(file);
  for (size_t cr; (cr = text.find("\r\n")) != std::string::npos;) text.erase(cr, 1);
  return text;
}

// Sets the variables for one run and puts the old values back after it.
class Environment {
 public:
  explicit Environment(const std::vector<std::string>& vars) {
    for (const std::string& var : vars) {
      std::string name = var.substr(0, var.find('='));
      char old[32768];
      DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
      saved_.push_back({name, length > 0 ? std::string(old, length) : ""});
      SetEnvironmentVariableA(name.c_str(), var.c_str() + name.size() + 1);
    }
  }
  ~Environment() {
    for (const auto& var : saved_) {
      SetEnvironmentVariableA(var.first.c_str(), var.second.empty() ? nullptr : var.second.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Wine's desktop process, explorer.exe: Wine starts it for the first
// program that needs a window (an encoder that decodes through Windows'
// image library), inside that program's job, and it outlives them all.
bool IsWinesDesktop(DWORD id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return false;
  char name[MAX_PATH];
  DWORD size = MAX_PATH;
  bool named = QueryFullProcessImageNameA(process, 0, name, &size);
  CloseHandle(process);
  const char* last = named ? strrchr(name, '\\') : nullptr;
  return named && lstrcmpiA(last != nullptr ? last + 1 : name, "explorer.exe") == 0;
}

// Whether the job holds nothing but Wine's desktop, if that.
bool OnlyWinesDesktopLeft(HANDLE job) {
  // The list ends in an array of one id, to be read past its end: read
  // from the buffer, which the compiler knows the length of.
  std::vector<ULONG_PTR> buffer(1024);
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  const size_t first = offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList) / sizeof(ULONG_PTR);
  list->NumberOfAssignedProcesses = static_cast<DWORD>(buffer.size() - first);
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                 static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)), nullptr)) {
    return false;
  }
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
    if (!IsWinesDesktop(static_cast<DWORD>(buffer[first + i]))) return false;
  }
  return true;
}

}  // namespace

// The programs and every encoder they start run in one job; the job reports
// when its last process has ended.
std::vector<Outcome> RunTogetherAndWaitAll(const std::vector<std::string>& argv,
                                           const std::string& cwd,
                                           const std::vector<std::string>& inputs,
                                           const std::vector<std::string>& env,
                                           ErrorStream stream) {
  Environment environment(env);
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {job, port};
  SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                          sizeof association);
  std::string cmd = CommandLine(argv);

  struct Started {
    HANDLE process, in, out, err;
  };
  std::vector<Started> runs;
  std::vector<Outcome> outcomes(inputs.size());
  auto start_time = std::chrono::steady_clock::now();
  for (size_t i = 0; i < inputs.size(); ++i) {
    HANDLE in_read, in_write, err_read = nullptr, err_write = nullptr;
    CreatePipe(&in_read, &in_write, nullptr, 0);
    Started run = {nullptr, in_write, TempFile(), nullptr};
    if (stream == ErrorStream::kCaptured) run.err = TempFile();
    if (stream == ErrorStream::kPipeClosedByReader) {
      CreatePipe(&err_read, &err_write, nullptr, 0);
      CloseHandle(err_read);
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = Inheritable(in_read);
    si.hStdOutput = Inheritable(run.out);
    si.hStdError = stream == ErrorStream::kCaptured ? Inheritable(run.err)
                   : stream == ErrorStream::kClosed ? nullptr
                                                    : Inheritable(err_write);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        cwd.c_str(), &si, &pi)) {
      ADD_FAILURE() << "cannot start " << cmd << ": error " << GetLastError();
      return outcomes;
    }
    AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    CloseHandle(in_read);
    if (err_write != nullptr) CloseHandle(err_write);
    run.process = pi.hProcess;
    runs.push_back(run);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    DWORD written;
    WriteFile(runs[i].in, inputs[i].data(), static_cast<DWORD>(inputs[i].size()), &written,
              nullptr);
    CloseHandle(runs[i].in);
  }

  for (size_t i = 0; i < runs.size(); ++i) {
    if (WaitForSingleObject(runs[i].process, kTimeoutMs) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the run did not end in time";
      TerminateJobObject(job, 1);
    }
    outcomes[i].seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    outcomes[i].exited_at = SharedClock();
    DWORD code;
    GetExitCodeProcess(runs[i].process, &code);
    outcomes[i].exit_code = static_cast<int>(code);
    CloseHandle(runs[i].process);
  }

  // Each process's end is a message, after which the job is looked at again.
  while (!OnlyWinesDesktopLeft(job)) {
    DWORD message;
    ULONG_PTR key;
    OVERLAPPED* overlapped;
    if (!GetQueuedCompletionStatus(port, &message, &key, &overlapped, kTimeoutMs)) {
      ADD_FAILURE() << "the encoders did not end in time";
      TerminateJobObject(job, 1);
      break;
    }
    if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) break;
  }
  CloseHandle(job);
  CloseHandle(port);
  for (size_t i = 0; i < runs.size(); ++i) {
    outcomes[i].out = ReadText(runs[i].out);
    if (runs[i].err != nullptr) outcomes[i].err = ReadText(runs[i].err);
  }
  return outcomes;
}

int AllowedProcessors() {
  DWORD_PTR process = 0, system = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
  int count = 0;
  for (int bit = 0; bit < static_cast<int>(8 * sizeof process); ++bit)
    count += (process >> bit) & 1;
  return count;
}

std::vector<DirEntry> ListAll(const std::string& folder) {
  std::vector<DirEntry> entries;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    bool folder_bit = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back({name, folder_bit, !folder_bit});
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return entries;
}

std::string MakeTempFolder() {
  static int count = 0;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + "webpmirror-test-" +
                     std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
  EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
  return path;
}

bool NameAllowed(const std::string& name) {
  if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
  // Names are UTF-16 on disk, and UTF-8 in the code page of the tests.
  if (Utf8FromUtf16(Utf16FromUtf8(name)) != name) return false;
  for (unsigned char c : name) {
    if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  // Device names, with any suffix, are no files.
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (stem == device) return false;
  }
  return !(stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           std::isdigit(static_cast<unsigned char>(stem[3])));
}

bool MakeFifo(const std::string& /*path*/) { return false; }

// Making one takes a privilege that a Windows user may not have.
bool MakeFolderLink(const std::string& /*target*/, const std::string& /*link*/) { return false; }

void MakeRunnable(const std::string& /*path*/) {}

void HideFile(const std::string& folder, const std::string& name) {
  WriteBytes(folder + "\\" + name, "hidden");
  SetFileAttributesA((folder + "\\" + name).c_str(), FILE_ATTRIBUTE_HIDDEN);
}
