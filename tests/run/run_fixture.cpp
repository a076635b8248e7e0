#include "run_fixture.h"

#include <regex>

std::string ResultOf(const std::string& err) {
  // "webpmirror: N images: N converted, N kept, N without a copy[, N
  // sharing their JPEG's copy][, N left out by name][, N deleted]; SIZE
  // into SIZE[ (P%)] in TIME\n", the numbers with commas.
  static const std::regex result(
      "(webpmirror: [0-9,]+ images?: [0-9,]+ converted, [0-9,]+ kept, [0-9,]+ without a copy"
      "(, [0-9,]+ sharing (its|their) JPEG's copy)?(, [0-9,]+ left out by name)?(, [0-9,]+ "
      "deleted)?; [0-9.]+ k?B into [0-9.]+ [kMGTP]?B( "
      "\\([0-9.]+%\\))?) "
      "in ([0-9.]+ s|[0-9]+ min [0-9]+ s|[0-9]+ h [0-9]+ min)\n$");
  size_t last = err.rfind('\n', err.size() < 2 ? 0 : err.size() - 2);
  std::string line = last == std::string::npos || err.size() < 2 ? err : err.substr(last + 1);
  std::smatch match;
  return std::regex_match(line, match, result) ? match[1].str() : "";
}

std::string BeforeResult(const Outcome& run) {
  std::string result = ResultOf(run.err);
  EXPECT_NE(result, "") << "no result line at the end of:\n" << run.err;
  if (result.empty()) return run.err;
  return run.err.substr(0, run.err.rfind(result));
}

void ExpectOnlyMirrorChanged(const std::map<std::string, std::string>& before,
                             const std::map<std::string, std::string>& after,
                             const std::string& dir_name) {
  std::string mirror = dir_name + "_lin";
  for (const auto& file : after) {
    if (file.first.compare(0, mirror.size(), mirror) == 0) continue;
    auto was = before.find(file.first);
    EXPECT_TRUE(was != before.end() && was->second == file.second)
        << "made or changed: " << file.first;
  }
  for (const auto& file : before)
    EXPECT_EQ(after.count(file.first), 1u) << "deleted: " << file.first;
}
