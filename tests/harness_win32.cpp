/*
 * Runs a command until it and the processes it started have ended, and gives the tests their
 * Windows means of listing, naming and hiding files. RunAndWaitAll changes this process's own
 * environment for the length of a run, because the child inherits it. Input goes through a pipe,
 * while output and errors go to temporary files, so nobody has to drain them during the run. Those
 * files are read only after the job is empty, since an encoder may outlive the program that
 * started it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>

#include "harness.h"

namespace {

// Five minutes, in milliseconds. The limit holds for each wait by itself, so a whole run may take
// longer.
const DWORD kTimeoutMs = 300 * 1000;

// A child can use a standard handle only if it is inheritable, and handles made with null security
// attributes are not. Returning the handle lets the call stand inside an assignment.
HANDLE Inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

// GetTempFileNameA with 0 picks a unique name and creates the file, which CREATE_ALWAYS then opens
// over. The file disappears when its last handle is closed, so no caller has to delete it.
HANDLE TempFile() {
  char folder[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "wmt", 0, name);
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// An inherited handle shares its file position with this one, so after a run it stands behind the
// last byte written and must go back to the start. The handle is closed here, so a file can be
// read this way only once.
std::string ReadAll(HANDLE file) {
  std::string bytes;
  char buf[4096];
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  DWORD n;
  while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0) bytes.append(buf, n);
  CloseHandle(file);
  return bytes;
}

// Sets the variables for one run and puts the old values back after it.
class Environment {
 public:
  // Takes entries of the form NAME=value. For "A=b" the name is "A", and the value starts at
  // offset 2, just after the equals sign.
  explicit Environment(const std::vector<std::string>& vars) {
    for (const std::string& var : vars) {
      std::string name = var.substr(0, var.find('='));
      char old[32768];
      DWORD length = GetEnvironmentVariableA(name.c_str(), old, sizeof old);
      // A variable that was not set gives length 0 and is saved as an empty string, which the
      // destructor takes as the order to remove it.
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

}  // namespace

// The program and every encoder it starts run in one job; the job reports
// when its last process has ended.
Outcome RunAndWaitAll(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input, const std::vector<std::string>& env) {
  // Must come before CreateProcessA, which gets no environment block and so hands the child a copy
  // of this process's variables.
  Environment environment(env);
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {job, port};
  // The port is tied to the job while the job is still empty, so no message about its processes
  // can be missed.
  SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                          sizeof association);

  HANDLE in_read, in_write;
  CreatePipe(&in_read, &in_write, nullptr, 0);
  HANDLE out = TempFile(), err = TempFile();
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  // Only the read end is made inheritable. If the child also held the write end, it would never
  // see the end of its input.
  si.hStdInput = Inheritable(in_read);
  si.hStdOutput = Inheritable(out);
  si.hStdError = Inheritable(err);
  std::string cmd;
  // Quotes keep an argument with spaces whole: a.exe and x y become "a.exe" "x y". Nothing is
  // escaped, so arguments must hold no quotes.
  for (const std::string& arg : argv) cmd += (cmd.empty() ? "\"" : " \"") + arg + "\"";
  PROCESS_INFORMATION pi;
  auto started = std::chrono::steady_clock::now();
  Outcome outcome;
  // Started suspended, so that it cannot start an encoder before it belongs to the job; processes
  // it starts later then join the job too.
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      cwd.c_str(), &si, &pi)) {
    ADD_FAILURE() << "cannot start " << cmd << ": error " << GetLastError();
    return outcome;
  }
  AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  CloseHandle(in_read);
  DWORD written;
  WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in_write);

  if (WaitForSingleObject(pi.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the run did not end in time";
    TerminateJobObject(job, 1);
  }
  // Measured before the wait for the job, so encoders that outlive the program do not count.
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  DWORD code;
  GetExitCodeProcess(pi.hProcess, &code);
  outcome.exit_code = static_cast<int>(code);
  CloseHandle(pi.hProcess);

  // The port also reports processes that start or exit; those messages are passed over until the
  // one for an empty job. If the job emptied earlier, that message is already queued.
  for (;;) {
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
  outcome.out = ReadAll(out);
  outcome.err = ReadAll(err);
  return outcome;
}

// Returns an empty list for a folder that cannot be opened. Entries come in the order the system
// gives them, hidden ones included, and whatever is not a folder counts as a plain file.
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
  // The temporary path already ends in a backslash. Process id and counter keep names apart: the
  // second folder of process 1234 ends in 1234-2.
  std::string path = std::string(folder) + "webpmirror-test-" +
                     std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
  EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
  return path;
}

bool NameAllowed(const std::string& name) {
  if (name.empty() || name.back() == ' ' || name.back() == '.') return false;
  for (unsigned char c : name) {
    // The range test comes first because strchr would also find a zero byte, at the end of the
    // list. Bytes of 128 and up pass, as c is unsigned.
    if (c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  // Device names, with any suffix, are no files.
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (stem == device) return false;
  }
  // COM1.txt is refused for its stem COM1, while COM10 and COM are allowed.
  return !(stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           std::isdigit(static_cast<unsigned char>(stem[3])));
}

bool MakeFifo(const std::string& /*path*/) { return false; }

void HideFile(const std::string& folder, const std::string& name) {
  // The file has to exist before it can get the attribute. This is the harness's WriteFile, which
  // takes a path and the content.
  WriteFile(folder + "\\" + name, "hidden");
  SetFileAttributesA((folder + "\\" + name).c_str(), FILE_ATTRIBUTE_HIDDEN);
}
