/*
 * Starts the program with fork and execv, feeds it through a pipe and collects its output in
 * unnamed temporary files. PrepareToRun must come before StartOne: it makes the tests adopt
 * orphaned encoders and survive a write to a program that has already ended. WaitAll then reaps
 * children until none is left, under one alarm for all of them, and only then reads the output
 * files. Each run leads a process group of its own, which lets a signal reach it together with its
 * encoders and spare the tests. The rest lists folders, makes links and pipes, and sets
 * permissions.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace {

const unsigned kTimeoutSeconds = 300;
const int kReadySeconds = 60;

// Empty, but needed: with a handler in place SIGALRM interrupts the wait, where its default action
// would end the tests.
void OnAlarm(int /*signal*/) {}

// Orphaned encoders are reparented to the tests, which can then wait for them.
void BecomeSubreaper() {
  static bool done = [] {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction action = {};
    action.sa_handler = OnAlarm;  // no SA_RESTART: a blocked waitpid returns
    sigaction(SIGALRM, &action, nullptr);
    return true;
  }();
  (void)done;
}

int TempFile() {
  char name[] = "/tmp/webpmirror-test-XXXXXX";
  int fd = mkstemp(name);
  // The file lives on without a name until its last descriptor closes, so nothing is left to clean
  // up, even after a crash.
  unlink(name);
  return fd;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buf[4096];
  // The child wrote through a duplicate of this descriptor, which shares its offset: without the
  // seek, reading would begin at the end of the output. The descriptor is closed here, so each can
  // be read only once.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, n);
  close(fd);
  return bytes;
}

}  // namespace

namespace {

// One started run. pid is also the number of its process group; err is -1 unless standard error is
// captured.
struct Started {
  pid_t pid;
  int out, err;
};

Started StartOne(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::string& input, const std::vector<std::string>& env, ErrorStream stream,
                 bool remove_cwd = false) {
  int in[2], err_pipe[2] = {-1, -1};
  EXPECT_EQ(pipe(in), 0);
  if (stream == ErrorStream::kPipeClosedByReader) {
    EXPECT_EQ(pipe(err_pipe), 0);
  }
  Started started = {-1, TempFile(), stream == ErrorStream::kCaptured ? TempFile() : -1};
  started.pid = fork();
  if (started.pid == 0) {
    // Parent and child both set the group, since either may run first: the group exists before the
    // child starts the program and before the parent signals it.
    setpgid(0, 0);
    struct sigaction deflt = {};  // as a shell would start it, not as the tests run
    deflt.sa_handler = SIG_DFL;
    // An ignored signal stays ignored through execv, so the tests' own setting for SIGPIPE would
    // otherwise carry over into the program.
    sigaction(SIGPIPE, &deflt, nullptr);
    dup2(in[0], 0);
    dup2(started.out, 1);
    if (stream == ErrorStream::kCaptured) dup2(started.err, 2);
    if (stream == ErrorStream::kClosed) close(2);
    // The reading end is closed here and in the parent, which leaves the pipe without a reader:
    // the program's writes to standard error then fail from the first one.
    if (stream == ErrorStream::kPipeClosedByReader) {
      dup2(err_pipe[1], 2);
      close(err_pipe[0]);
    }
    // While the child itself held a writing end, it would never see the end of its input.
    close(in[1]);
    for (const std::string& var : env) putenv(const_cast<char*>(var.c_str()));
    // The folder is removed only after the child has entered it, so that the program starts in a
    // working directory that no longer exists. Exit code 126 means this step failed, 127 that the
    // program could not be started; _exit keeps the forked copy from running the tests' own exit
    // handlers.
    if (chdir(cwd.c_str()) != 0 || (remove_cwd && rmdir(cwd.c_str()) != 0)) _exit(126);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    dprintf(2, "cannot run %s: %s\n", args[0], strerror(errno));
    _exit(127);
  }
  setpgid(started.pid, started.pid);
  close(in[0]);
  if (stream == ErrorStream::kPipeClosedByReader) {
    close(err_pipe[0]);
    close(err_pipe[1]);
  }
  // The program may end without reading its input: the write may fail.
  [[maybe_unused]] ssize_t written = write(in[1], input.data(), input.size());
  // Ends the program's input. It is closed before the next run is forked, so no later run inherits
  // it and holds this one's input open.
  close(in[1]);
  return started;
}

void PrepareToRun() {
  BecomeSubreaper();
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

// Waits for the runs and every process they left behind.
std::vector<Outcome> WaitAll(const std::vector<Started>& runs,
                             std::chrono::steady_clock::time_point start_time) {
  std::vector<Outcome> outcomes(runs.size());
  alarm(kTimeoutSeconds);
  // Left only on ECHILD, when neither the runs nor any adopted orphans remain. Another error is
  // taken as the alarm: the groups are killed and the loop goes on, to reap what was killed.
  for (;;) {
    int status;
    pid_t ended = waitpid(-1, &status, 0);
    if (ended < 0 && errno == ECHILD) break;
    if (ended < 0) {
      ADD_FAILURE() << "the runs and their encoders did not end within " << kTimeoutSeconds << " s";
      for (const Started& run : runs) kill(-run.pid, SIGKILL);
      continue;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      // An adopted encoder matches no run: it is reaped and its status dropped.
      if (runs[i].pid != ended) continue;
      outcomes[i].seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
      outcomes[i].exited_at = SharedClock();
      // Death by a signal is given as a shell gives it: SIGINT, 2, becomes 130 and SIGSEGV, 11,
      // becomes 139.
      outcomes[i].exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  alarm(0);
  // Read only now, when the processes that could still write to these files have ended.
  for (size_t i = 0; i < runs.size(); ++i) {
    outcomes[i].out = ReadAll(runs[i].out);
    if (runs[i].err >= 0) outcomes[i].err = ReadAll(runs[i].err);
  }
  return outcomes;
}

}  // namespace

std::vector<Outcome> RunTogetherAndWaitAll(const std::vector<std::string>& argv,
                                           const std::string& cwd,
                                           const std::vector<std::string>& inputs,
                                           const std::vector<std::string>& env,
                                           ErrorStream stream) {
  PrepareToRun();
  // Taken once, before the first start: the seconds of a later run include the time spent starting
  // those before it.
  auto start_time = std::chrono::steady_clock::now();
  std::vector<Started> runs;
  runs.reserve(inputs.size());
  for (const std::string& input : inputs) runs.push_back(StartOne(argv, cwd, input, env, stream));
  return WaitAll(runs, start_time);
}

Outcome Workspace::RunInDeletedFolder(const std::string& input) const {
  PrepareToRun();
  std::string gone = At("gone");
  Folder("gone");
  Started run =
      StartOne({Program("webpmirror")}, gone, input, RunEnv({}), ErrorStream::kCaptured, true);
  return WaitAll({run}, std::chrono::steady_clock::now()).at(0);
}

Outcome Workspace::RunInterrupted(const std::string& input, const std::vector<std::string>& env,
                                  const std::function<bool()>& ready, int signal, bool to_group,
                                  const std::vector<std::string>& args) const {
  PrepareToRun();
  auto start_time = std::chrono::steady_clock::now();
  std::vector<std::string> argv = {Program("webpmirror")};
  argv.insert(argv.end(), args.begin(), args.end());
  Started run = StartOne(argv, work_, input, RunEnv(env), ErrorStream::kCaptured);
  // Natively the encoders start within milliseconds.
  auto limit = start_time + std::chrono::seconds(kReadySeconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "the run was not ready for the signal within " << kReadySeconds << " s";
      signal = SIGKILL;  // the run and its encoders, which share its group
      to_group = true;
      break;
    }
    usleep(1000);  // polls for ready(); the signal waits for it, not for a time
  }
  // A negative number addresses the whole process group. After a failed wait for ready() this
  // sends SIGKILL, and WaitAll still reaps the run.
  kill(to_group ? -run.pid : run.pid, signal);
  return WaitAll({run}, start_time).at(0);
}

// The kernel's list of the processors this process may use, ranges such
// as "0-3,6", on the line "Cpus_allowed_list:" of its status.
int AllowedProcessors() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line) && line.rfind("Cpus_allowed_list:", 0) != 0) {
  }
  std::istringstream allowed(line.substr(line.find(':') + 1));
  int count = 0;
  for (std::string range; std::getline(allowed, range, ',');) {
    int first = 0, last = 0;
    char dash = 0;
    std::istringstream in(range);
    in >> first;
    // "0-3" adds 4. "6" has no dash, so last becomes first and it adds 1: "0-3,6" counts 5.
    last = in >> dash >> last ? last : first;
    count += last - first + 1;
  }
  return count;
}

std::vector<DirEntry> ListAll(const std::string& folder) {
  std::vector<DirEntry> entries;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened lists as empty, with no failure.
  if (dir == nullptr) return entries;
  // readdir_r is deprecated; each stream here has a single reader.
  // cppcheck-suppress readdirCalled
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat buf;
    // lstat looks at a link itself, so a link to a folder counts as neither folder nor regular
    // file, and Snapshot does not follow it. An entry that cannot be read gets the same two false
    // values.
    bool read = lstat((folder + "/" + name).c_str(), &buf) == 0;
    entries.push_back({name, read && S_ISDIR(buf.st_mode), read && S_ISREG(buf.st_mode)});
  }
  closedir(dir);
  return entries;
}

std::string MakeTempFolder() {
  char name[] = "/tmp/webpmirror-test-XXXXXX";
  EXPECT_NE(mkdtemp(name), nullptr);
  return name;
}

bool NameAllowed(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool MakeFifo(const std::string& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
  return true;
}

bool MakeFolderLink(const std::string& target, const std::string& link) {
  EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
  return true;
}

void MakeRunnable(const std::string& path) { EXPECT_EQ(chmod(path.c_str(), 0755), 0) << path; }

void HideFile(const std::string& folder, const std::string& name) {
  WriteBytes(folder + "/." + name, "hidden");
}

void Workspace::OpenToAll() const {
  // mkdtemp gives the root to its owner alone, so another user could not even pass through it to
  // work(). Folders made below work() keep their own permissions.
  for (const std::string& path : {root_, work_, log_}) chmod(path.c_str(), 0777);
}

Outcome Workspace::RunUnprivileged(const std::string& input,
                                   const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {Program("webpmirror")};
  argv.insert(argv.end(), args.begin(), args.end());
  // Only root can change to another user, and only root needs to: setpriv takes the front of the
  // command line and runs the program as user 65534 without extra groups.
  if (geteuid() == 0) {
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  return RunAndWaitAll(argv, work_, input, RunEnv({}));
}
