// platform.h on Windows, through the 8-bit ("A") calls, whose code page the
// manifest makes UTF-8, and the wide calls where those fall short.
#include <windows.h>

#include <direct.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "held.h"
#include "platform.h"
#include "wintext.h"

namespace platform {

const char kSeparator = '\\';
const char kSeparators[] = "\\/";
const bool kDrives = true;
const char kProgramSuffix[] = ".exe";
const char kNotInNames[] = "\\/:*?\"<>|";
const char kHelpSwitch[] = "/?";

// CreateProcess takes no program path this long, long paths or not.
const size_t kLongestProgramPath = MAX_PATH - 1;

// The system's message for code; a "%1" in it names subject.
static std::string ErrorText(DWORD code, const std::string& subject) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && strchr("\r\n ", message.back()) != nullptr) message.pop_back();
  return FillInserts(message, "'" + subject + "'");
}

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

// Whether the manifest made UTF-8 the code page of the 8-bit calls; where
// Windows ignores it, text stays in the code page, as the calls have it.
static bool Utf8CodePage() { return GetACP() == CP_UTF8; }

static bool IsConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

// One line typed at the console, in UTF-8; false at its end.
static bool ReadConsoleLine(HANDLE console, std::string* line) {
  std::u16string typed;
  wchar_t buf[256];
  DWORD n;
  while (typed.empty() || typed.back() != u'\n') {
    if (!ReadConsoleW(console, buf, 256, &n, nullptr) || n == 0) break;
    typed.append(buf, buf + n);
  }
  *line = Utf8FromUtf16(typed);
  return !typed.empty();
}

bool ReadWord(std::string* word) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (!Utf8CodePage() || !IsConsole(in)) return static_cast<bool>(std::cin >> *word);
  for (std::string line; ReadConsoleLine(in, &line);) {
    // Ctrl+Z at the start of a line ends console input, as at a pipe.
    if (line[0] == '\x1A') return false;
    if (std::istringstream(line) >> *word) return true;
  }
  return false;
}

ConsoleFacts ConsoleAtStart() {
  ConsoleFacts console;
  DWORD ids[2];
  console.processes = static_cast<int>(GetConsoleProcessList(ids, 2));
  // Wine's console at a terminal has a window too, never shown.
  HWND window = GetConsoleWindow();
  console.window = window != nullptr && IsWindowVisible(window);
  wchar_t window_class[256];
  int length = window != nullptr ? GetClassNameW(window, window_class, 256) : 0;
  console.window_class = Utf8FromUtf16(std::u16string(window_class, window_class + length));
  console.streams_on_it = IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
                          IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) &&
                          IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  return console;
}

void WaitForEnter() {
  std::string line;
  ReadConsoleLine(GetStdHandle(STD_INPUT_HANDLE), &line);
}

bool ErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

void SetTitle(const std::string& title) {
  if (!Utf8CodePage()) {
    SetConsoleTitleA(title.c_str());
    return;
  }
  std::u16string wide = Utf16FromUtf8(title);
  SetConsoleTitleW(std::wstring(wide.begin(), wide.end()).c_str());
}

void WriteError(const std::string& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!Utf8CodePage() || !IsConsole(err)) {
    std::cerr << text << std::flush;
    return;
  }
  std::u16string wide = Utf16FromUtf8(text);
  std::wstring shown(wide.begin(), wide.end());
  DWORD written;
  WriteConsoleW(err, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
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

// A long absolute path in the form that the wide calls take past MAX_PATH
// even where the system does not let the 8-bit ones (Wine, older Windows):
// an encoder writes its output through such a call, so it must be found.
static std::wstring LongPath(const std::string& path) {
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

std::string OpenFolder::ReadStart(const std::string& name, size_t size) const {
  HANDLE file = CreateFileW(LongPath(JoinPath(path_, name)).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string start(size, '\0');
  DWORD done = 0;
  if (!ReadFile(file, &start[0], static_cast<DWORD>(size), &done, nullptr)) done = 0;
  CloseHandle(file);
  start.resize(done);
  return start;
}

// The wide text in the code page of the 8-bit calls.
static std::string Narrow(const std::wstring& wide) {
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

bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    *error = ErrorText(GetLastError(), folder);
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
    *error = ErrorText(last, folder);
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

bool WriteScratch(const std::string& path, const std::string& text, std::string* read_back,
                  std::string* error) {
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

bool RemoveScratch(const std::string& path, std::string* error) {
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

bool RemoveFile(const std::string& path, std::string* error) {
  if (DeleteFileW(LongPath(path).c_str())) return true;
  *error = ErrorText(GetLastError(), path);
  return false;
}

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

int ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<int>(info.dwNumberOfProcessors);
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

int Children::Start(const std::vector<std::string>& args, bool hold_output, std::string* error) {
  std::string cmd = CommandLine(args);
  STARTUPINFOA si = impl_->si;
  HANDLE held = nullptr, writer = nullptr;
  if (hold_output) {
    // Inheritable only while this child starts: another child that took
    // the writing end would keep the pipe open.
    if (!CreatePipe(&held, &writer, nullptr, 0) ||
        !SetHandleInformation(writer, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
      *error = ErrorText(GetLastError(), args[0]);
      if (held != nullptr) CloseHandle(held);
      if (writer != nullptr) CloseHandle(writer);
      return -1;
    }
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = writer;
    si.hStdError = writer;
  }
  PROCESS_INFORMATION pi;
  // A group of its own, which Ctrl+C does not reach: the run alone sees it
  // and stops the encoders, so that whoever sees it first, they all end the
  // same way. Ctrl+Break and closing the console still reach them.
  BOOL started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, hold_output,
                                CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &pi);
  DWORD code = GetLastError();
  if (writer != nullptr) CloseHandle(writer);
  if (!started) {
    if (held != nullptr) CloseHandle(held);
    *error = PathTooLong(args[0]);
    if (error->empty()) *error = ErrorText(code, args[0]);
    return -1;
  }
  CloseHandle(pi.hThread);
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
