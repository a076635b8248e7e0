// processes.h on Windows: the kernel's processes and the console's
// control events.
#include <windows.h>

#include <string.h>

#include <algorithm>

#include "files.h"
#include "held.h"
#include "processes.h"
#include "windows_text.h"
#include "wintext.h"

namespace platform {

const char kProgramSuffix[] = ".exe";

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

// CreateProcess takes no program path this long, long paths or not.
const size_t kLongestProgramPath = MAX_PATH - 1;

static volatile LONG interrupted = 0;
// Set with it, so that the pause and the waits wake up.
static HANDLE interrupt_event = nullptr;

// The C runtime keeps descriptors 0-2 for closed standard streams, and a
// closed pipe fails a write without a signal: only the dialogs are left.
void SetUpProcess() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  interrupt_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

// Wakes the pause and the waits.
static void NoteInterrupt() {
  InterlockedExchange(&interrupted, 1);
  SetEvent(interrupt_event);
}

// Runs on a thread of its own that Windows starts for the event.
static BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  NoteInterrupt();
  // Windows ends the process once this returns from a close: the run ends
  // it itself, after its clean-up.
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

void CatchInterrupts() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return InterlockedCompareExchange(&interrupted, 0, 0) != 0; }

void EndByInterrupt() { ExitProcess(kControlCExit); }

// Why CreateProcess cannot start a program of that path, or "".
static std::string PathTooLong(const std::string& program) {
  if (program.size() <= kLongestProgramPath) return "";
  return "its path is longer than the " + std::to_string(kLongestProgramPath) +
         " characters Windows starts a program from";
}

bool CanRun(const std::string& path, std::string* error) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = ErrorText(GetLastError(), path);
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *error = "a folder, not a program";
    return false;
  }
  *error = PathTooLong(path);
  return error->empty();
}

std::string ProgramFolder() {
  wchar_t buf[32768];
  DWORD length = GetModuleFileNameW(nullptr, buf, 32768);
  if (length == 0 || length >= 32768) return "";
  std::string program = FinalPath(Narrow(std::wstring(buf, length)));
  size_t slash = program.find_last_of(kSeparators);
  return slash == std::string::npos ? "" : program.substr(0, slash);
}

std::string CmykProfilePath() { return JoinPath(ProgramFolder(), "default_cmyk.icc"); }

// "C:\x" or "\\server\share": the others depend on the working directory
// or its drive.
static bool IsAbsolute(const std::string& folder) {
  return (folder.size() > 2 && folder[1] == ':' && strchr(kSeparators, folder[2]) != nullptr) ||
         (folder.size() > 2 && strchr(kSeparators, folder[0]) != nullptr &&
          strchr(kSeparators, folder[1]) != nullptr);
}

std::string FindOnPath(const std::string& name) {
  char value[32768];
  DWORD length = GetEnvironmentVariableA("PATH", value, sizeof value);
  std::string folders = length < sizeof value ? std::string(value, length) : "";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = std::min(folders.find(';', start), folders.size());
    std::string folder = folders.substr(start, end - start);
    start = end + 1;
    // An entry may be quoted for the blanks in it.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    std::string program = JoinPath(folder, name), error;
    if (IsAbsolute(folder) && CanRun(program, &error)) return program;
  }
  return "";
}

void Pause(int milliseconds) {
  if (interrupt_event == nullptr) {
    Sleep(milliseconds);
    return;
  }
  WaitForSingleObject(interrupt_event, static_cast<DWORD>(milliseconds));
}

void WaitForInterruptOr(const std::vector<intptr_t>& handles, int timeout_ms) {
  std::vector<HANDLE> waits;
  if (interrupt_event != nullptr) waits.push_back(interrupt_event);
  for (intptr_t handle : handles) waits.push_back(reinterpret_cast<HANDLE>(handle));
  // One wait takes no more than this many; the rest are seen when it returns.
  if (waits.size() > MAXIMUM_WAIT_OBJECTS) waits.resize(MAXIMUM_WAIT_OBJECTS);
  const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  if (waits.empty()) {
    Sleep(timeout);
    return;
  }
  WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, timeout);
}

ProcessorFacts ProcessorsAllowed() {
  ProcessorFacts facts;
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    int count = 0;
    for (; process != 0; process &= process - 1) ++count;
    facts.allowed = count;
  } else {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    facts.allowed = static_cast<int>(info.dwNumberOfProcessors);
  }
  return facts;
}

// How a child ended, from its exit code. One that Ctrl+C or Ctrl+Break
// ended tells of an interrupt that the run's own handler may not have
// seen yet: from then on nothing more starts.
static Ended EndedOf(int id, HANDLE process) {
  Ended ended;
  ended.id = id;
  DWORD code;
  if (!GetExitCodeProcess(process, &code)) {
    ended.how = "could not be asked how it ended (" + ErrorText(GetLastError(), "") + ")";
    return ended;
  }
  if (code == kControlCExit) NoteInterrupt();
  ended.success = code == 0;
  ended.how = ExitCodeText(code);
  return ended;
}

struct Children::Impl {
  struct Child {
    int id;
    HANDLE process;
    HANDLE output;  // the reading end of its held output's pipe, or null
    HeldOutput held;
  };
  STARTUPINFOA si = {};
  std::vector<Child> running;
  int next_id = 0;

  // Reads what the child has written so far, without waiting for more.
  static void ReadHeld(Child* child) {
    char bytes[4096];
    DWORD ready = 0, done = 0;
    while (child->output != nullptr &&
           PeekNamedPipe(child->output, nullptr, 0, nullptr, &ready, nullptr)) {
      if (ready == 0) return;
      if (!ReadFile(child->output, bytes, std::min<DWORD>(ready, sizeof bytes), &done, nullptr)) {
        break;
      }
      child->held.Add(bytes, done);
    }
    // Its end, or a pipe that cannot be read.
    if (child->output != nullptr) CloseHandle(child->output);
    child->output = nullptr;
  }
  bool HoldsOutput() const {
    return std::any_of(running.begin(), running.end(),
                       [](const Child& child) { return child.output != nullptr; });
  }
  Ended Forget(size_t index) {
    Child& child = running[index];
    Ended ended = EndedOf(child.id, child.process);
    // What it wrote is in the pipe by now; whatever a child of its own
    // still holds open is not waited for.
    ReadHeld(&child);
    if (child.output != nullptr) CloseHandle(child.output);
    ended.output = child.held.text();
    ended.output_cut = child.held.cut();
    CloseHandle(child.process);
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(index));
    return ended;
  }
  bool HasEnded(size_t index) const {
    return WaitForSingleObject(running[index].process, 0) == WAIT_OBJECT_0;
  }
};

Children::Children() : impl_(new Impl) {
  impl_->si.cb = sizeof impl_->si;
  impl_->si.dwFlags = STARTF_USESHOWWINDOW;
  impl_->si.wShowWindow = SW_SHOWNORMAL;
}

Children::~Children() {
  for (const Impl::Child& child : impl_->running) {
    CloseHandle(child.process);
    if (child.output != nullptr) CloseHandle(child.output);
  }
}

bool Feed::Write(const char* bytes, size_t size, std::string* error) const {
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1 << 20));
    if (!WriteFile(reinterpret_cast<HANDLE>(end_), bytes, chunk, &written, nullptr)) {
      *error = ErrorText(GetLastError(), "");
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

void Feed::Close() {
  if (end_ != -1) CloseHandle(reinterpret_cast<HANDLE>(end_));
  end_ = -1;
}

namespace {

// A pipe whose one end, first or second, a child inherits, only while it
// starts: another child that took it would keep the pipe open.
bool MakePipe(HANDLE* read, HANDLE* write, bool child_reads) {
  if (!CreatePipe(read, write, nullptr, 0)) return false;
  if (SetHandleInformation(child_reads ? *read : *write, HANDLE_FLAG_INHERIT,
                           HANDLE_FLAG_INHERIT)) {
    return true;
  }
  CloseHandle(*read);
  CloseHandle(*write);
  return false;
}

// One of the run's standard handles as the child inherits it, or null
// where the run has none; closed once the child has started.
HANDLE Inheritable(DWORD which) {
  HANDLE own = GetStdHandle(which), copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

int Children::Start(const std::vector<std::string>& args, bool hold_output, std::string* error,
                    Feed* input) {
  std::string cmd = CommandLine(args);
  STARTUPINFOA si = impl_->si;
  HANDLE held = nullptr, fed = nullptr;
  // What the child is given; all closed here once it has them.
  std::vector<HANDLE> given;
  auto close_given = [&given] {
    for (HANDLE handle : given) {
      if (handle != nullptr) CloseHandle(handle);
    }
  };
  if (hold_output || input) {
    si.dwFlags |= STARTF_USESTDHANDLES;
    HANDLE writer = nullptr, reader = nullptr;
    if ((hold_output && !MakePipe(&held, &writer, false)) ||
        (input && !MakePipe(&reader, &fed, true))) {
      *error = ErrorText(GetLastError(), args[0]);
      for (HANDLE handle : {held, writer}) {
        if (handle != nullptr) CloseHandle(handle);
      }
      return -1;
    }
    si.hStdInput = input ? reader : nullptr;
    si.hStdOutput = hold_output ? writer : Inheritable(STD_OUTPUT_HANDLE);
    si.hStdError = hold_output ? writer : Inheritable(STD_ERROR_HANDLE);
    given = {si.hStdInput, si.hStdOutput};
    if (!hold_output) given.push_back(si.hStdError);
  }
  PROCESS_INFORMATION pi;
  // A group of its own, which Ctrl+C does not reach: the run alone sees it
  // and stops the encoders, so that whoever sees it first, they all end the
  // same way. Ctrl+Break and closing the console still reach them.
  BOOL started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, hold_output || input,
                                CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi);
  DWORD code = GetLastError();
  close_given();
  if (!started) {
    if (held != nullptr) CloseHandle(held);
    if (fed != nullptr) CloseHandle(fed);
    *error = PathTooLong(args[0]);
    if (error->empty()) *error = ErrorText(code, args[0]);
    return -1;
  }
  CloseHandle(pi.hThread);
  if (input) {
    input->Close();
    input->end_ = reinterpret_cast<intptr_t>(fed);
  }
  impl_->running.push_back({impl_->next_id, pi.hProcess, held, HeldOutput()});
  return impl_->next_id++;
}

std::vector<Ended> Children::Reap() {
  std::vector<Ended> ended;
  for (size_t i = 0; i < impl_->running.size();) {
    Impl::ReadHeld(&impl_->running[i]);
    if (impl_->HasEnded(i)) {
      ended.push_back(impl_->Forget(i));
    } else {
      ++i;
    }
  }
  return ended;
}

std::vector<Ended> Children::WaitForOne() {
  if (impl_->running.empty() || Interrupted()) return {};
  // One wait takes at most MAXIMUM_WAIT_OBJECTS handles, the interrupt's
  // among them; the bound keeps far fewer running, and any one will do.
  std::vector<HANDLE> handles = {interrupt_event};
  for (const Impl::Child& child : impl_->running) {
    if (handles.size() == MAXIMUM_WAIT_OBJECTS) break;
    handles.push_back(child.process);
  }
  DWORD count = static_cast<DWORD>(handles.size());
  // An anonymous pipe signals nothing to wait on: held output is read
  // every few milliseconds, so that no child waits on a full pipe.
  DWORD timeout = impl_->HoldsOutput() ? 20 : INFINITE;
  for (;;) {
    DWORD woke = WaitForMultipleObjects(count, handles.data(), FALSE, timeout);
    std::vector<Ended> ended = Reap();
    if (woke != WAIT_TIMEOUT || !ended.empty() || Interrupted()) return ended;
  }
}

std::vector<Ended> Children::Stop() {
  for (const Impl::Child& child : impl_->running) {
    TerminateProcess(child.process, kControlCExit);  // fails harmlessly once it has ended
    WaitForSingleObject(child.process, INFINITE);
  }
  return Reap();
}

int Children::Running() const { return static_cast<int>(impl_->running.size()); }

bool Children::IsRunning(int id) const {
  return std::any_of(impl_->running.begin(), impl_->running.end(),
                     [id](const Impl::Child& child) { return child.id == id; });
}

}  // namespace platform
