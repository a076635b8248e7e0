// Stands in for cwebp: records its arguments, what it read of its standard
// input and when it ran, then writes the output file, so that tests can see
// exactly what the run started.
// Environment: FAKE_CWEBP_LOG, the folder for the records; FAKE_CWEBP_SLEEP_MS,
// how long each start works, with its output made empty while it does; and
// for one input file name each: FAKE_CWEBP_FAIL exits with 1 and writes
// nothing, FAKE_CWEBP_CRASH crashes once the output is made empty,
// FAKE_CWEBP_HALF writes half the output and exits with 1, FAKE_CWEBP_SHORT
// does so and exits with 0 (as cwebp does when the disk fills up as it closes
// the file), FAKE_CWEBP_EMPTY exits with 0 and writes nothing; FAKE_CWEBP_REMOVE, "name=path": the
// start for that input file name removes path and ends at once; FAKE_CWEBP_EXIT,
// "name=code,name=code": those inputs write nothing and exit with that code (unsigned, all 32
// bits on Windows); FAKE_CWEBP_LINES, how many lines of statistics each start prints on stderr,
// as cwebp does; FAKE_CWEBP_HOLD, "N:folder": each start leaves a file in
// folder and works until N are there (a minute at most), so that the first
// N to run all overlap however slowly the run starts them, but for the input
// file name FAKE_CWEBP_UNHELD, which works as without it; FAKE_CWEBP_UNFED,
// any value: a start fed its input reads none of it. A write that fails
// ends it with 2.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_process.h"
#include "fake_webp.h"
#include "files.h"
#include "processes.h"

static double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Leaves a file of its own in folder, then waits until count are there or
// a minute has passed.
static void Hold(const std::string& hold, double start) {
  size_t colon = hold.find(':');
  size_t count = std::stoul(hold.substr(0, colon));
  std::string folder = hold.substr(colon + 1);
  std::string mine =
      std::to_string(ProcessId()) + "-" + std::to_string(static_cast<long long>(start * 1e9));
  std::ofstream made(platform::JoinPath(folder, mine));
  made.close();
  std::vector<std::string> names;
  std::string error;
  while (Now() < start + 60) {
    names.clear();
    if (platform::ListFolder(folder, &names, &error) && names.size() >= count) return;
    platform::Pause(10);
  }
}

// The code that FAKE_CWEBP_EXIT gives the input file name, or -1 for none.
static long long ExitCodeFor(const std::string& name) {
  std::istringstream list(Env("FAKE_CWEBP_EXIT"));
  for (std::string pair; std::getline(list, pair, ',');) {
    size_t equals = pair.find('=');
    if (pair.compare(0, equals, name) == 0) return std::stoll(pair.substr(equals + 1));
  }
  return -1;
}

static std::string FileName(const std::string& path) {
  return path.substr(path.find_last_of(platform::kSeparators) + 1);
}

// Its standard input, read to the end, in binary.
static std::string ReadInput() {
  SetInputBinary();
  std::string input;
  char bytes[65536];
  for (size_t n; (n = std::fread(bytes, 1, sizeof bytes, stdin)) > 0;) input.append(bytes, n);
  return input;
}

// Ended children of the run that nobody has reaped yet (Linux only; 0 elsewhere).
static int ZombieSiblings() {
  // A Windows build under Wine would read Wine's own processes here.
  if (platform::kProgramSuffix[0] != '\0') return 0;
  std::ifstream self("/proc/self/stat");
  std::string skip, ppid;
  std::getline(self, skip, ')');  // the command may hold blanks
  self >> skip >> ppid;
  std::ifstream children("/proc/" + ppid + "/task/" + ppid + "/children");
  int zombies = 0;
  for (std::string pid; children >> pid;) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string state;
    std::getline(stat, skip, ')');
    stat >> state;
    zombies += state == "Z";
  }
  return zombies;
}

int main(int argc, char** argv) {
  double start = Now(), created = start - Age();
  int zombies = ZombieSiblings();
  std::vector<std::string> args = Arguments(argc, argv);
  size_t count = args.size();
  // "... input -o output", or "... -o output -- -" for its standard input,
  // which it reads to the end as cwebp does.
  const bool fed = count > 4 && args[count - 2] == "--";
  std::string input = fed ? args[count - 1] : count > 3 ? args[count - 3] : "";
  std::string output = fed ? args[count - 3] : count > 1 ? args[count - 1] : "";
  const std::string read = fed && Env("FAKE_CWEBP_UNFED").empty() ? ReadInput() : "";
  std::string name = FileName(input), remove = Env("FAKE_CWEBP_REMOVE");
  std::string sleep = Env("FAKE_CWEBP_SLEEP_MS");
  bool fail = name == Env("FAKE_CWEBP_FAIL"), crash = name == Env("FAKE_CWEBP_CRASH");
  bool half = name == Env("FAKE_CWEBP_HALF"), short_ = name == Env("FAKE_CWEBP_SHORT");
  bool empty = name == Env("FAKE_CWEBP_EMPTY");
  long long exit_code = ExitCodeFor(name);
  size_t equals = remove.find('=');
  std::string webp = FakeWebp(input);
  auto write = [&output](const std::string& bytes) {
    std::ofstream out(std::filesystem::u8path(output), std::ios::binary);
    return static_cast<bool>(out << bytes);
  };

  std::string lines = Env("FAKE_CWEBP_LINES");
  for (int i = 0, n = lines.empty() ? 0 : std::stoi(lines); i < n; ++i) {
    // One write a line, as cwebp's, so that the run's own lines stay whole.
    std::cerr << "statistics line " + std::to_string(i + 1) + " of " + input + "\n";
  }
  if (!remove.empty() && remove.compare(0, equals, name) == 0) {
    if (std::remove(remove.substr(equals + 1).c_str()) != 0) return 2;
  } else if (!sleep.empty()) {
    write("");
    platform::Pause(std::stoi(sleep));
  }
  if (!Env("FAKE_CWEBP_HOLD").empty() && name != Env("FAKE_CWEBP_UNHELD")) {
    Hold(Env("FAKE_CWEBP_HOLD"), start);
  }
  if (crash) webp.clear();
  if (half || short_) webp.resize(webp.size() / 2);
  bool written = fail || empty || exit_code >= 0 || write(webp);

  std::string log = Env("FAKE_CWEBP_LOG");
  if (!log.empty()) {
    // Unique: no two processes alive at once share an id, and one that
    // reuses an id starts later.
    std::ostringstream file;
    file << static_cast<long long>(start * 1e9) << '-' << ProcessId();
    // Written under a hidden name and then renamed: a test that reads the
    // records while a run goes on sees each whole or not at all.
    const std::string path = platform::JoinPath(log, file.str());
    const std::string writing = platform::JoinPath(log, "." + file.str());
    {
      std::ofstream record(writing, std::ios::binary);
      record.precision(17);
      record << start << '\n' << Now() << '\n' << zombies << '\n' << created << '\n';
      record << read.size() << '\n' << read;
      for (const std::string& arg : args) record << arg << '\0';
    }
    if (std::rename(writing.c_str(), path.c_str()) != 0) return 2;
  }
  if (crash) Crash();
  if (exit_code >= 0) return static_cast<int>(static_cast<uint32_t>(exit_code));
  if (!written) return 2;
  return fail || half ? 1 : 0;
}
