// processes.h on POSIX systems: Linux, and others with the same calls.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "files.h"
#include "held.h"
#include "processes.h"

namespace platform {

const char kProgramSuffix[] = "";

int ProcessId() { return static_cast<int>(getpid()); }

namespace {

const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t interrupt_signal = 0;
// The handlers write a byte here, so that a wait in poll() wakes up even when
// the signal comes just before it starts.
int wake_pipe[2] = {-1, -1};

void OnSignal(int signal) {
  int saved = errno;
  if (signal != SIGCHLD) interrupt_signal = signal;
  char byte = 0;
  [[maybe_unused]] ssize_t written = write(wake_pipe[1], &byte, 1);
  errno = saved;
}

void Catch(int signal) {
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(signal, &action, nullptr);
}

// Waits until a handler ran, one of readable has something to read, or
// timeout_ms passed (-1: no limit). Without the pipe (it could not be
// made) it looks again every 10 ms.
void WaitForSignal(int timeout_ms, const std::vector<int>& readable = {}) {
  std::vector<struct pollfd> waits = {{wake_pipe[0], POLLIN, 0}};
  for (int fd : readable) waits.push_back({fd, POLLIN, 0});
  poll(waits.data(), waits.size(), wake_pipe[0] < 0 && timeout_ms < 0 ? 10 : timeout_ms);
  char bytes[64];
  while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void SetUpProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    // open takes the lowest free descriptor: this one.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == 0) Catch(SIGCHLD);
}

void CatchInterrupts() {
  for (int signal : kInterrupts) {
    struct sigaction old;
    // As a shell's background job, or under nohup: the user wants it so.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) Catch(signal);
  }
}

bool Interrupted() { return interrupt_signal != 0; }

void EndByInterrupt() {
  int signal = interrupt_signal;
  struct sigaction deflt = {};
  deflt.sa_handler = SIG_DFL;
  sigaction(signal, &deflt, nullptr);
  (void)raise(signal);
  _exit(128 + signal);  // as a shell reports it, should the signal not end the process
}

void WaitForInterruptOr(const std::vector<intptr_t>& handles, int timeout_ms) {
  if (Interrupted()) return;
  std::vector<int> readable(handles.begin(), handles.end());
  WaitForSignal(timeout_ms, readable);
}

bool CanRun(const std::string& path, std::string* error) {
  PathStatus status = StatusOf(path);
  if (status.read && !status.regular) {
    *error = "not a regular file";
    return false;
  }
  if (access(path.c_str(), X_OK) == 0) return true;
  *error = strerror(errno);
  return false;
}

std::string ProgramFolder() {
  char* program = realpath("/proc/self/exe", nullptr);
  if (program == nullptr) return "";
  std::string folder = program;
  free(program);
  return folder.substr(0, folder.rfind('/'));
}

std::string CmykProfilePath() { return "/usr/share/color/icc/ghostscript/default_cmyk.icc"; }

std::string FindOnPath(const std::string& name) {
  const char* value = getenv("PATH");
  std::string folders = value == nullptr ? "" : value;
  for (size_t start = 0; start <= folders.size();) {
    size_t end = std::min(folders.find(':', start), folders.size());
    std::string folder = folders.substr(start, end - start);
    start = end + 1;
    std::string program = JoinPath(folder, name), error;
    if (!folder.empty() && folder[0] == '/' && CanRun(program, &error)) return program;
  }
  return "";
}

void Pause(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!Interrupted()) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // A child's end wakes it too; it then sleeps on.
    WaitForSignal(static_cast<int>(left.count()));
  }
}

// The first line of a file, or "" when it cannot be read.
static std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The CPU quotas on the cgroup at path below mount, and on each one above it
// up to mount: a container's limit is often set on a cgroup above the run's.
static void AddQuotas(const std::string& mount, bool v2, std::string path,
                      std::vector<std::string>* quotas) {
  for (;;) {
    std::string folder = mount + path;
    std::string quota = v2 ? FirstLine(folder + "/cpu.max")
                           : FirstLine(folder + "/cpu.cfs_quota_us") + " " +
                                 FirstLine(folder + "/cpu.cfs_period_us");
    if (quota != " " && !quota.empty()) quotas->push_back(quota);
    if (path.empty() || path == "/") return;
    path.erase(path.rfind('/'));
  }
}

ProcessorFacts ProcessorsAllowed() {
  ProcessorFacts facts;
  cpu_set_t allowed;
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    facts.allowed = CPU_COUNT(&allowed);
  } else if (online > 0) {
    facts.allowed = static_cast<int>(online);
  }
  // Lines "0::/path" (version 2) and "4:cpu,cpuacct:/path" (version 1),
  // each under its mount; where both are mounted, version 2 is in unified.
  std::ifstream cgroups("/proc/self/cgroup");
  for (std::string line; std::getline(cgroups, line);) {
    size_t first = line.find(':'), second = line.find(':', first + 1);
    if (second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      AddQuotas("/sys/fs/cgroup", true, path, &facts.quotas);
      AddQuotas("/sys/fs/cgroup/unified", true, path, &facts.quotas);
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      AddQuotas("/sys/fs/cgroup/" + controllers, false, path, &facts.quotas);
    }
  }
  return facts;
}

// How a child ended, from its wait status.
static Ended EndedOf(int id, int status) {
  Ended ended;
  ended.id = id;
  if (WIFEXITED(status)) {
    ended.success = WEXITSTATUS(status) == 0;
    ended.how = "ended with status " + std::to_string(WEXITSTATUS(status));
  } else {
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.how = "was killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  }
  return ended;
}

// A child that someone else reaped: how it ended is lost.
static Ended LostOf(int id) {
  Ended lost;
  lost.id = id;
  lost.how = std::string("could not be waited for (") + strerror(errno) + ")";
  return lost;
}

struct Children::Impl {
  struct Child {
    int id;
    pid_t pid;
    int output;  // the reading end of its held output's pipe, or -1
    HeldOutput held;
  };
  std::vector<Child> running;
  int next_id = 0;

  // Reads what the child has written so far; at its end, closes the pipe.
  static void ReadHeld(Child* child) {
    char bytes[4096];
    while (child->output >= 0) {
      ssize_t n = read(child->output, bytes, sizeof bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) {
        close(child->output);
        child->output = -1;
        return;
      }
      child->held.Add(bytes, static_cast<size_t>(n));
    }
  }
  // How it ended, with what it wrote; the pipe is closed.
  static Ended Finish(Child* child, Ended ended) {
    // What it wrote is in the pipe by now; whatever a child of its own
    // still holds open is not waited for.
    ReadHeld(child);
    if (child->output >= 0) close(child->output);
    ended.output = child->held.text();
    ended.output_cut = child->held.cut();
    return ended;
  }
};

bool Feed::Write(const char* bytes, size_t size, std::string* error) const {
  while (size > 0) {
    ssize_t written = write(static_cast<int>(end_), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *error = strerror(errno);
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void Feed::Close() {
  if (end_ >= 0) close(static_cast<int>(end_));
  end_ = -1;
}

Children::Children() : impl_(new Impl) {}

Children::~Children() = default;

int Children::Start(const std::vector<std::string>& args, bool hold_output, std::string* error,
                    Feed* input) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Both ends close on exec: only the child's own copy of one stays open.
  int held[2] = {-1, -1}, fed[2] = {-1, -1};
  if ((hold_output && pipe2(held, O_CLOEXEC) != 0) || (input && pipe2(fed, O_CLOEXEC) != 0)) {
    *error = strerror(errno);
    for (int fd : {held[0], held[1]}) {
      if (fd >= 0) close(fd);
    }
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (hold_output) {
    posix_spawn_file_actions_adddup2(&actions, held[1], 1);
    posix_spawn_file_actions_adddup2(&actions, held[1], 2);
  }
  if (input) posix_spawn_file_actions_adddup2(&actions, fed[0], 0);
  pid_t pid;
  int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (hold_output) {
    close(held[1]);
    // Read as it comes, never waited on.
    fcntl(held[0], F_SETFL, O_NONBLOCK);
  }
  if (input) close(fed[0]);
  if (result != 0) {
    if (hold_output) close(held[0]);
    if (input) close(fed[1]);
    *error = strerror(result);
    return -1;
  }
  if (input) {
    input->Close();
    input->end_ = fed[1];
  }
  impl_->running.push_back({impl_->next_id, pid, held[0], HeldOutput()});
  return impl_->next_id++;
}

std::vector<Ended> Children::Reap() {
  std::vector<Ended> ended;
  std::vector<Impl::Child>& running = impl_->running;
  for (size_t i = 0; i < running.size();) {
    Impl::ReadHeld(&running[i]);
    int status = 0;
    pid_t result = waitpid(running[i].pid, &status, WNOHANG);
    if (result == 0) {
      ++i;
      continue;
    }
    ended.push_back(Impl::Finish(
        &running[i], result < 0 ? LostOf(running[i].id) : EndedOf(running[i].id, status)));
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return ended;
}

std::vector<Ended> Children::WaitForOne() {
  for (;;) {
    std::vector<Ended> ended = Reap();
    if (!ended.empty() || impl_->running.empty() || Interrupted()) return ended;
    std::vector<int> held;
    for (const Impl::Child& child : impl_->running) {
      if (child.output >= 0) held.push_back(child.output);
    }
    WaitForSignal(-1, held);
  }
}

std::vector<Ended> Children::Stop() {
  // Those in the terminal's process group have it already; once more is harmless.
  for (const Impl::Child& child : impl_->running) kill(child.pid, interrupt_signal);
  std::vector<Ended> ended;
  for (Impl::Child& child : impl_->running) {
    int status = 0;
    pid_t result;
    while ((result = waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    ended.push_back(
        Impl::Finish(&child, result < 0 ? LostOf(child.id) : EndedOf(child.id, status)));
  }
  impl_->running.clear();
  return ended;
}

int Children::Running() const { return static_cast<int>(impl_->running.size()); }

bool Children::IsRunning(int id) const {
  return std::any_of(impl_->running.begin(), impl_->running.end(),
                     [id](const Impl::Child& child) { return child.id == id; });
}

}  // namespace platform
