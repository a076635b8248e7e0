// The few operating-system services the run needs. One implementation file
// per platform; nothing here starts a shell.
#ifndef WEBPMIRROR_PLATFORM_H_
#define WEBPMIRROR_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The separator that joins paths, and every character that separates them.
extern const char kSeparator;
extern const char kSeparators[];
// Whether a path may begin with a drive or a share ("C:\", "\\server\share").
extern const bool kDrives;
// What the file name of a program ends with ("" or ".exe").
extern const char kProgramSuffix[];
// Characters that no file name here can hold: a listed name with one of
// them is not the name on disk but what the code page made of it.
extern const char kNotInNames[];
// The system's own way to ask a program for help ("/?"), or "".
extern const char kHelpSwitch[];

inline std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + kSeparator + name;
}

// Makes the process fit to run unattended; called before anything is opened.
// The encoders inherit all of it. A closed standard stream is opened on the
// null device, so that no file of the run takes its place; writing to a
// closed pipe fails instead of ending the process; a crash or a missing
// library ends the process without a dialog box that waits for a click.
void SetUpProcess();

// Reads one word from standard input, skipping white space before it, as
// typed: a Windows console gives it in UTF-16, not in its own code page.
// False at the end of the input.
bool ReadWord(std::string* word);

// What the process finds of its console as it starts.
struct ConsoleFacts {
  int processes = 0;           // on it, this one included; 0 for no console
  bool window = false;         // it shows in a window of its own
  bool streams_on_it = false;  // standard input, output and error all are it
  std::string window_class;    // the class of its window; "" for none
};
ConsoleFacts ConsoleAtStart();

// Whether standard error is a terminal or a console, where a line can be
// written over in place; and how many columns it shows (80 when unknown).
bool ErrorIsTerminal();
int TerminalColumns();

// Sets the title of the console's window. Only the run's own window is
// given one: a shared console's title is its shell's, and a terminal's too.
void SetTitle(const std::string& title);

// Waits for Enter at the console, or for the end of the input.
void WaitForEnter();

// Writes text to standard error, shown as it is meant on a console.
void WriteError(const std::string& text);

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
  int64_t modified = 0;  // in the system's own unit
};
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

  // As VersionOf(JoinPath(path, name)).
  FileVersion VersionOf(const std::string& name) const;
  // The first size bytes of the file name in it, or as many as it has or
  // could be read.
  std::string ReadStart(const std::string& name, size_t size) const;

 private:
  std::string path_;
  intptr_t handle_;  // the system's, or -1
};

// The path as the file system finally reaches it, every link resolved; for
// a path not made yet, its nearest existing folder's, with the rest after it.
std::string FinalPath(const std::string& path);

// A key that two paths share exactly when the file system takes them for
// one file: the path itself, or its upper case where case does not count.
std::string SameFileKey(const std::string& path);

// Names in a folder, without "." and ".." and without hidden entries, in no
// particular order. False with *error set when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>* names, std::string* error);

enum class MakeResult { kMade, kExisted, kFailed };
// Makes a folder and every missing folder above it.
MakeResult MakeFolders(const std::string& path, std::string* error);

// Replaces the bytes of a scratch file with text and reads them back into
// *read_back through the same open file, locked the whole time against
// other runs that do the same. An entry of that name that is not a plain
// file is replaced, never followed or waited on. False with *error set.
bool WriteScratch(const std::string& path, const std::string& text, std::string* read_back,
                  std::string* error);

// Deletes a scratch file while holding its lock. A missing one is no error.
bool RemoveScratch(const std::string& path, std::string* error);

// Gives path the bytes of text, all at once: they go into a new file of
// the process's own beside it, which then takes its place. A crash, or
// another process doing the same, never leaves a file half written.
// False with *error set.
bool WriteWhole(const std::string& path, const std::string& text, std::string* error);

// Deletes a file. False with *error set.
bool RemoveFile(const std::string& path, std::string* error);

// True when path names a program that can be started; else *error says why.
bool CanRun(const std::string& path, std::string* error);

// The folder of the running program's own file, links resolved; "" when it
// cannot be found.
std::string ProgramFolder();

// The first program called name that can be started in a folder of the PATH
// variable, as a full path; "" for none. Empty and relative entries are
// passed over: they would name the working directory or a folder below it.
std::string FindOnPath(const std::string& name);

// From here on an interrupt (Ctrl+C, a hang-up, a request to end) no longer
// ends the process but is noted, so that the run can clean up. One that was
// ignored when the process started stays ignored.
void CatchInterrupts();
// Whether an interrupt came. The pause and the waits return at once then.
bool Interrupted();
// Ends the process as the interrupt would have ended it.
[[noreturn]] void EndByInterrupt();

void Pause(int milliseconds);

int ProcessorCount();

// How a child ended.
struct Ended {
  int id = -1;
  bool success = false;  // exit status 0
  std::string how;       // otherwise, for a report: "ended with status 1"
  std::string output;    // what it wrote, when it was held: the last kHeldBytes
  bool output_cut = false;
};

// Child processes that share the run's console, working directory and
// environment.
// Nobody waits for them at the end: they may outlive the run.
class Children {
 public:
  Children();
  ~Children();
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;

  // Starts args[0] with args and returns as soon as the child exists: its
  // id, never reused in this run, or -1 with *error set. With hold_output
  // what it writes to its standard output and error is held for Ended,
  // not shown.
  int Start(const std::vector<std::string>& args, bool hold_output, std::string* error);
  // The children that have ended since the last call, after one
  // non-blocking wait for each running child; they are forgotten.
  std::vector<Ended> Reap();
  // Blocks until at least one running child has ended, or an interrupt came,
  // and returns those that ended. Held output is read as it comes, so that
  // no child waits on a full pipe.
  std::vector<Ended> WaitForOne();
  // Passes the interrupt on to every running child and waits for them all.
  std::vector<Ended> Stop();
  // The children not yet seen to end.
  int Running() const;
  bool IsRunning(int id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

#endif  // WEBPMIRROR_PLATFORM_H_
