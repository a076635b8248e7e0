// Runs the built program in working directories of the tests' own.
#ifndef WEBPMIRROR_TESTS_HARNESS_H_
#define WEBPMIRROR_TESTS_HARNESS_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  double seconds = 0;    // until the program itself exited
  double exited_at = 0;  // when it did, on the clock of EncoderRecord
};

// What the program gets as its standard error.
enum class ErrorStream {
  kCaptured,            // a file, read into Outcome::err
  kClosed,              // no descriptor at all
  kPipeClosedByReader,  // a pipe whose reading end is closed before it starts
};

// Runs argv[0] in cwd once for each of inputs, all at the same time, each
// with its input on stdin; then waits for them and for every process they
// started, however long those outlive them. Fails the test when that takes
// longer than a generous limit.
std::vector<Outcome> RunTogetherAndWaitAll(const std::vector<std::string>& argv,
                                           const std::string& cwd,
                                           const std::vector<std::string>& inputs,
                                           const std::vector<std::string>& env = {},
                                           ErrorStream stream = ErrorStream::kCaptured);
Outcome RunAndWaitAll(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input, const std::vector<std::string>& env = {},
                      ErrorStream stream = ErrorStream::kCaptured);

// Every file and folder below root, hidden ones too: relative path to the
// file's bytes, or to "<folder>" or "<other>".
std::map<std::string, std::string> Snapshot(const std::string& root);

struct DirEntry {
  std::string name;
  bool folder;
  bool regular;
};
std::vector<DirEntry> ListAll(const std::string& folder);

std::string MakeTempFolder();
void RemoveTree(const std::string& path);
// False where the platform has no named pipes.
bool MakeFifo(const std::string& path);
// Makes link a symbolic link to the folder target (as given, relative or
// not); false where the tests make none (Windows).
bool MakeFolderLink(const std::string& target, const std::string& link);
// Whether the file system here keeps a file of that name as it is.
bool NameAllowed(const std::string& name);
// Whether names that differ only in case name one file in that folder.
bool NamesFoldCase(const std::string& folder);
// Lets the file be started as a program, where that takes a permission.
void MakeRunnable(const std::string& path);
// Makes a file that folder listings leave out.
void HideFile(const std::string& folder, const std::string& name);

void WriteBytes(const std::string& path, const std::string& bytes);
// Sets a file's modification time to seconds after a moment an
// hour before the tests began: the same seconds give the same time.
void SetModified(const std::string& path, int seconds);
std::string ReadBytes(const std::string& path);

// The processors this process may use, by its affinity, as the tests count
// them themselves, apart from the code under test.
int AllowedProcessors();

// The folder the tests started in, where the build put its programs.
std::string BuildFolder();
// A program of the build, by name without its suffix.
std::string Program(const std::string& name);

// One start of the test encoder, as it recorded itself.
// Seconds on a clock that all processes of the machine share.
double SharedClock();

struct EncoderRecord {
  double start = 0;  // on SharedClock
  double end = 0;
  int zombies = 0;     // ended, unreaped siblings it saw at its start
  double created = 0;  // when the system made it, before its start (to 10 ms)
  // argv[0] first; the part file it was told to write, as its copy's path
  std::vector<std::string> args;
  std::string fed;  // what it read of its standard input, where it was told to
};
std::vector<EncoderRecord> ReadRecords(const std::string& log_folder);
// The most records whose start and end overlap at one moment.
int PeakOverlap(const std::vector<EncoderRecord>& records);

// A working directory for one run of webpmirror, with a log folder for the
// test encoder beside it.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& work() const { return work_; }
  const std::string& log() const { return log_; }
  std::string At(const std::string& relative) const;  // a path below work()

  void Folder(const std::string& relative) const;
  void File(const std::string& relative, const std::string& bytes = "image") const;
  // Puts the test encoder (or the named program) in place as libwebp/cwebp,
  // or as cwebp in another folder below work().
  void InstallEncoder(const std::string& program = "", const std::string& folder = "libwebp") const;
  // Puts a copy of webpmirror in a folder below work(), and gives its path.
  std::string CopyProgram(const std::string& folder) const;

  Outcome Run(const std::string& input, const std::vector<std::string>& env = {},
              ErrorStream stream = ErrorStream::kCaptured) const;
  // The same, with args after the program's name.
  Outcome RunWith(const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::string>& env = {}) const;
  // The same, in folder, a folder below work(), as the working directory.
  Outcome RunIn(const std::string& folder, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}) const;
  // The same, through another copy of the program.
  Outcome RunCopy(const std::string& program, const std::vector<std::string>& args,
                  const std::string& input, const std::vector<std::string>& env = {}) const;
  // Runs a copy of the program that has no encoder beside it, with none on
  // PATH: only libwebp/cwebp of work() can be found.
  Outcome RunWithNoEncoderBesideOrOnPath(const std::string& input) const;
  // Runs the program once for each input, all at once, in the same folder.
  std::vector<Outcome> RunTogether(const std::vector<std::string>& inputs) const;
  // Runs as a user whom file permissions stop, even when the tests run as
  // root (POSIX only); OpenToAll lets that user work in the workspace.
  void OpenToAll() const;
  Outcome RunUnprivileged(const std::string& input,
                          const std::vector<std::string>& args = {}) const;
  // Runs the program in a folder of work() that is deleted just before it
  // starts (POSIX only: Windows deletes no folder a process works in).
  Outcome RunInDeletedFolder(const std::string& input) const;
  // Runs the program, with args after its name, and once ready() holds,
  // sends it signal: to its process group, as a terminal's Ctrl+C does, or
  // to it alone (POSIX only). When ready() does not hold within a minute,
  // the test fails and the run and its encoders are killed.
  Outcome RunInterrupted(const std::string& input, const std::vector<std::string>& env,
                         const std::function<bool()>& ready, int signal, bool to_group,
                         const std::vector<std::string>& args = {}) const;
  std::vector<EncoderRecord> Records() const { return ReadRecords(log_); }
  // For the next run: the test encoder's records so far are deleted.
  void ForgetRecords() const;

 private:
  std::vector<std::string> RunEnv(const std::vector<std::string>& env) const;

  std::string root_;
  std::string work_;
  std::string log_;
};

#endif  // WEBPMIRROR_TESTS_HARNESS_H_
