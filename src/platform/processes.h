// The run's own process and the encoders it starts, and interrupts. One
// implementation file per platform; nothing here starts a shell.
#ifndef WEBPMIRROR_PROCESSES_H_
#define WEBPMIRROR_PROCESSES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the file name of a program ends with ("" or ".exe").
extern const char kProgramSuffix[];

// The run's own process id.
int ProcessId();

// Makes the process fit to run unattended; called before anything is opened.
// The encoders inherit all of it. A closed standard stream is opened on the
// null device, so that no file of the run takes its place; writing to a
// closed pipe fails instead of ending the process; a crash or a missing
// library ends the process without a dialog box that waits for a click.
void SetUpProcess();

// True when path names a program that can be started; else *error says why.
bool CanRun(const std::string& path, std::string* error);

// The folder of the running program's own file, links resolved; "" when it
// cannot be found.
std::string ProgramFolder();

// The CMYK profile of photos in CMYK that carry none: Ghostscript's, as
// Debian installs it; on Windows the one beside the program.
std::string CmykProfilePath();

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

// Waits until an interrupt comes, one of handles has something for the
// run (a descriptor to read, a Windows handle signalled), or timeout_ms
// has passed (-1: no limit). It may also return early, for nothing.
void WaitForInterruptOr(const std::vector<intptr_t>& handles, int timeout_ms);

// What the system says of the processors the run may use.
struct ProcessorFacts {
  int allowed = 1;  // in its affinity mask (all online ones where it has none)
  // Each CPU quota on it, "TIME PERIOD" in microseconds as Linux's cgroups
  // keep it: "150000 100000" is one and a half processors; "max 100000" and
  // "-1 100000" are none.
  std::vector<std::string> quotas;
};
ProcessorFacts ProcessorsAllowed();

// How a child ended.
struct Ended {
  int id = -1;
  bool success = false;  // exit status 0
  std::string how;       // otherwise, for a report: "ended with status 1"
  std::string output;    // what it wrote, when it was held: the last kHeldBytes
  bool output_cut = false;
};

// The writing end of a pipe that is a child's standard input. The child
// reads to its end: a closed feed, or one that the run lets go of.
class Feed {
 public:
  Feed() = default;
  ~Feed() { Close(); }
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;

  // Writes all of size bytes, waiting while the child has not read them;
  // false with *error once it reads no more (it ended).
  bool Write(const char* bytes, size_t size, std::string* error) const;
  void Close();

 private:
  friend class Children;
  intptr_t end_ = -1;  // the system's descriptor or handle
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
  // not shown. With input, its standard input is a pipe that input is
  // made to feed; no other child holds it.
  int Start(const std::vector<std::string>& args, bool hold_output, std::string* error,
            Feed* input = nullptr);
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

#endif  // WEBPMIRROR_PROCESSES_H_
