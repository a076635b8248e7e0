// What the end-to-end tests share: a workspace with the test encoder in
// place, and the encoder command lines it should see.
#ifndef WEBPMIRROR_TESTS_RUN_FIXTURE_H_
#define WEBPMIRROR_TESTS_RUN_FIXTURE_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_webp.h"
#include "files.h"
#include "harness.h"
#include "processes.h"

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::Not;
using ::testing::StartsWith;

using Calls = std::vector<std::vector<std::string>>;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { ws.InstallEncoder(); }

  // The encoder's command line for one image, paths relative to the work folder.
  std::vector<std::string> Call(const std::string& input, const std::string& output,
                                const std::string& quality = "10") const {
    return {ws.At(std::string("libwebp/cwebp") + platform::kProgramSuffix),
            "-q",
            quality,
            ws.At(input),
            "-o",
            ws.At(output)};
  }

  // What the run started, in the order it started it.
  Calls Started() const {
    Calls calls;
    for (const EncoderRecord& record : ws.Records()) calls.push_back(record.args);
    return calls;
  }

  static Calls Sorted(Calls calls) {
    std::sort(calls.begin(), calls.end());
    return calls;
  }

  Workspace ws;
};

// The most encoders a run without -j may have at once: one for each
// processor it may use (no CPU quota caps them where the tests run).
inline int EncoderBound() { return AllowedProcessors(); }

inline bool IsWindows() { return platform::kProgramSuffix[0] != '\0'; }

inline int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a waited run that started encoders writes when it reported
// problems, lines of "webpmirror: ...\n": the lines, and once every encoder
// has ended, their count and the same lines again (up to 20 of them).
inline std::string WithProblemsRepeated(const std::string& problems) {
  int count = Lines(problems);
  return problems + "webpmirror: " + std::to_string(count) +
         (count == 1 ? " problem" : " problems") + " in this run:\n" + problems;
}

// The line that ends a waited run, with what became of its images: its
// text up to " in ", where the time it took follows. "" when the last line
// of err is not that line.
std::string ResultOf(const std::string& err);

// A waited run's standard error without the line that ends it; fails the
// test when that line is not there, last.
std::string BeforeResult(const Outcome& run);

// Fails for anything outside the mirror tree {dirName}_lin that the run
// made, changed or deleted.
void ExpectOnlyMirrorChanged(const std::map<std::string, std::string>& before,
                             const std::map<std::string, std::string>& after,
                             const std::string& dir_name);

#endif  // WEBPMIRROR_TESTS_RUN_FIXTURE_H_
