/*
 * Sets up a temporary tree for each test, runs the built program in it and reads back what the
 * runs left behind. A Workspace makes a root with a work and a log folder and deletes the root in
 * its destructor. Its Run methods differ in program, arguments, folder and environment, but pass
 * through RunEnv, which tells the test encoder where to log, and end in RunTogetherAndWaitAll,
 * which the platform's own code supplies. Since that returns only when the encoders have ended
 * too, ReadRecords can then parse a finished log, and PeakOverlap can count how many encoders ran
 * at once.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "files.h"
#include "processes.h"

using platform::JoinPath;

double SharedClock() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Program(const std::string& name) {
  return JoinPath(BuildFolder(), name + platform::kProgramSuffix);
}

std::string BuildFolder() {
  // Asked once, at the first call, and kept: a later change of working directory does not move the
  // folder.
  static const std::string folder = [] {
    std::string error;
    return platform::WorkingDirectory(&error);
  }();
  return folder;
}

void SetModified(const std::string& path, int seconds) {
  using Clock = std::filesystem::file_time_type::clock;
  // Fixed at the first call and shared by later ones, so that times set in separate calls compare
  // exactly: seconds of 10 and 20 lie 10 s apart, however long the test took between them.
  static const auto base = Clock::now() - std::chrono::hours(1);
  std::error_code error;
  std::filesystem::last_write_time(std::filesystem::u8path(path),
                                   base + std::chrono::seconds(seconds), error);
  EXPECT_FALSE(error) << path << ": " << error.message();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes a file under one spelling and looks it up under the opposite one, so the answer comes from
// the file system itself and not from the platform's name. The probe is deleted again, to stay out
// of later snapshots.
bool NamesFoldCase(const std::string& folder) {
  WriteBytes(JoinPath(folder, "Case-Probe"), "");
  bool folds = platform::StatusOf(JoinPath(folder, "cASE-pROBE")).read;
  EXPECT_EQ(std::remove(JoinPath(folder, "Case-Probe").c_str()), 0);
  return folds;
}

static void SnapshotInto(const std::string& root, const std::string& relative,
                         std::map<std::string, std::string>* tree) {
  for (const DirEntry& entry : ListAll(relative.empty() ? root : JoinPath(root, relative))) {
    // Keys are joined with '/' on every platform, so that tests can compare them with the same
    // literal paths. Only entries marked as folders are descended into.
    std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.folder) {
      (*tree)[name] = "<folder>";
      SnapshotInto(root, name, tree);
    } else {
      (*tree)[name] = entry.regular ? ReadBytes(JoinPath(root, name)) : "<other>";
    }
  }
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  SnapshotInto(root, "", &tree);
  return tree;
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// A record is the start and end time, the zombie count, the time it was
// made and the size of what it read of its standard input, each on a line,
// then those bytes, then every argument followed by a NUL byte.
// The copy whose part file path is: the encoder writes ".{name}.{process}.
// {number}.part" beside the copy's name, which the run moves it to once it
// is finished. Any other path is itself.
static std::string CopyOfPart(const std::string& path) {
  // Without a separator split is npos, and split + 1 wraps to 0: the whole path is then the name.
  // As an example, "out/.a.webp.123.4.part" becomes "out/a.webp": the pattern takes the last two
  // numbers, so dots within the name stay.
  size_t split = path.find_last_of(platform::kSeparators);
  std::string name = path.substr(split + 1);
  std::smatch part;
  static const std::regex kPart(R"(\.(.+)\.[0-9]+\.[0-9]+\.part)");
  if (!std::regex_match(name, part, kPart)) return path;
  return path.substr(0, split + 1) + part[1].str();
}

std::vector<EncoderRecord> ReadRecords(const std::string& log_folder) {
  std::vector<EncoderRecord> records;
  for (const DirEntry& entry : ListAll(log_folder)) {
    if (entry.name[0] == '.') continue;  // still being written
    std::istringstream in(ReadBytes(JoinPath(log_folder, entry.name)));
    EncoderRecord record;
    size_t fed = 0;
    in >> record.start >> record.end >> record.zombies >> record.created >> fed;
    // Takes the line end after the size, which >> leaves in the stream. The bytes that follow are
    // read by count, since they may hold line ends or NULs themselves.
    in.get();
    record.fed.resize(fed);
    in.read(record.fed.data(), static_cast<std::streamsize>(fed));
    std::string arg;
    while (std::getline(in, arg, '\0')) {
      // Only the argument right after "-o" is mapped to its copy's path; tests can then expect a
      // fixed name in place of one with a process number.
      bool output = !record.args.empty() && record.args.back() == "-o";
      record.args.push_back(output ? CopyOfPart(arg) : arg);
    }
    records.push_back(record);
  }
  // In the order the run made them: by when the system made each, to its
  // 10 ms, then by each one's own first step, which on a loaded machine
  // can come after that of one made 100 ms later.
  auto made = [](const EncoderRecord& record) { return std::floor(record.created * 100); };
  // Records made at 5.004 and 5.007 s both floor to 500, so their start times decide; one made at
  // 5.012 s gives 501 and comes after both, even if it started first.
  std::sort(records.begin(), records.end(),
            [&made](const EncoderRecord& a, const EncoderRecord& b) {
              return std::make_pair(made(a), a.start) < std::make_pair(made(b), b.start);
            });
  return records;
}

int PeakOverlap(const std::vector<EncoderRecord>& records) {
  // Each record adds one at its start and takes one away at its end; the highest running sum is
  // the peak. For 1 to 3, 2 to 4 and 3 to 5 the sums are 1, 2, 1, 2, 1, 0, so the peak is 2: the
  // end at 3 sorts before the start at 3.
  std::vector<std::pair<double, int>> events;
  for (const EncoderRecord& record : records) {
    events.push_back({record.start, 1});
    events.push_back({record.end, -1});
  }
  std::sort(events.begin(), events.end());  // an end before a start at the same moment
  int running = 0, peak = 0;
  for (const auto& event : events) peak = std::max(peak, running += event.second);
  return peak;
}

Workspace::Workspace()
    : root_(MakeTempFolder()), work_(JoinPath(root_, "work")), log_(JoinPath(root_, "log")) {
  std::string error;
  platform::MakeFolders(work_, &error);
  platform::MakeFolders(log_, &error);
}

void Workspace::ForgetRecords() const {
  RemoveTree(log_);
  std::string error;
  // Made again at once, because the next run's encoders are still pointed at this same path.
  platform::MakeFolders(log_, &error);
}

Workspace::~Workspace() { RemoveTree(root_); }

std::string Workspace::At(const std::string& relative) const {
  std::string path = relative;
  std::replace(path.begin(), path.end(), '/', platform::kSeparator);
  return JoinPath(work_, path);
}

void Workspace::Folder(const std::string& relative) const {
  std::string error;
  ASSERT_NE(platform::MakeFolders(At(relative), &error), platform::MakeResult::kFailed) << error;
}

void Workspace::File(const std::string& relative, const std::string& bytes) const {
  size_t slash = relative.rfind('/');
  // The parent folders come first, as opening a file for writing makes none: "a/b/c.png" makes
  // "a/b". A name without a slash goes straight into work().
  if (slash != std::string::npos) Folder(relative.substr(0, slash));
  WriteBytes(At(relative), bytes);
}

// The test encoder of this build, or the one that TEST_ENCODER names: an
// emulated 32-bit build saves a slow start per image with a native one.
static std::string TestEncoder() {
  const char* chosen = std::getenv("TEST_ENCODER");
  return chosen != nullptr ? chosen : Program("fake_cwebp");
}

void Workspace::InstallEncoder(const std::string& program, const std::string& folder) const {
  Folder(folder);
  // Copies without leave to overwrite: a second encoder for the same folder throws instead of
  // replacing the first.
  std::filesystem::copy_file(program.empty() ? TestEncoder() : program,
                             At(folder + "/cwebp" + platform::kProgramSuffix));
}

std::string Workspace::CopyProgram(const std::string& folder) const {
  Folder(folder);
  std::string copy = At(folder + "/webpmirror" + platform::kProgramSuffix);
  std::filesystem::copy_file(Program("webpmirror"), copy);
  return copy;
}

std::vector<std::string> Workspace::RunEnv(const std::vector<std::string>& env) const {
  std::vector<std::string> all = env;
  // Added after the caller's variables, so that where they are set in order, this log folder is
  // the one that counts.
  all.push_back("FAKE_CWEBP_LOG=" + log_);
  return all;
}

Outcome RunAndWaitAll(const std::vector<std::string>& argv, const std::string& cwd,
                      const std::string& input, const std::vector<std::string>& env,
                      ErrorStream stream) {
  return RunTogetherAndWaitAll(argv, cwd, {input}, env, stream).at(0);
}

Outcome Workspace::Run(const std::string& input, const std::vector<std::string>& env,
                       ErrorStream stream) const {
  return RunAndWaitAll({Program("webpmirror")}, work_, input, RunEnv(env), stream);
}

Outcome Workspace::RunWith(const std::vector<std::string>& args, const std::string& input,
                           const std::vector<std::string>& env) const {
  return RunCopy(Program("webpmirror"), args, input, env);
}

Outcome Workspace::RunIn(const std::string& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) const {
  std::vector<std::string> argv = {Program("webpmirror")};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunAndWaitAll(argv, At(folder), "", RunEnv(env));
}

Outcome Workspace::RunCopy(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input, const std::vector<std::string>& env) const {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunAndWaitAll(argv, work_, input, RunEnv(env));
}

Outcome Workspace::RunWithNoEncoderBesideOrOnPath(const std::string& input) const {
  // PATH is narrowed to the folder that the copy was just put in, so a cwebp installed on the
  // machine cannot be picked up.
  return RunCopy(CopyProgram("app"), {}, input, {"PATH=" + At("app")});
}

std::vector<Outcome> Workspace::RunTogether(const std::vector<std::string>& inputs) const {
  return RunTogetherAndWaitAll({Program("webpmirror")}, work_, inputs, RunEnv({}));
}
