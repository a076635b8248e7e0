/*
 * Compares two snapshots, path to bytes: outside the mirror a run may add, change or delete
 * nothing.
 */
#include "run_fixture.h"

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
  // The mirror is not exempt here: a copy that was there before must still be there.
  for (const auto& file : before)
    EXPECT_EQ(after.count(file.first), 1u) << "deleted: " << file.first;
}
