#include "scope.h"

#include <gtest/gtest.h>

#include "files.h"

namespace {

std::string PathOf(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path = path.empty() ? part : platform::JoinPath(path, part);
  return std::string(1, platform::kSeparator) + path;
}

TEST(FolderScope, EntersTheFoldersThatChangedThoseOnTheWayAndEveryFolderOfATreeThatArrived) {
  FolderScope scope;
  EXPECT_TRUE(scope.Empty());
  scope.Add(PathOf({"p", "a", "b"}));
  scope.AddTree(PathOf({"p", "t"}));
  EXPECT_FALSE(scope.Empty());
  struct Case {
    std::vector<std::string> folder;
    bool enters;
  } cases[] = {
      {{"p", "a", "b"}, true},        // changed
      {{"p", "a"}, true},             // on the way
      {{"p"}, true},                  // on the way
      {{"p", "a", "b", "c"}, false},  // below one that changed: its entries did not
      {{"p", "a", "bb"}, false},      // a name that only begins as one that changed
      {{"p", "ab"}, false},
      {{"p", "x"}, false},
      {{"p", "t"}, true},  // arrived
      {{"p", "t", "u", "v"}, true},
      {{"p", "tt"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scope.Enters(PathOf(c.folder)), c.enters) << PathOf(c.folder);
  }
  scope.AddAll();
  EXPECT_TRUE(scope.Enters(PathOf({"p", "x"})));
}

}  // namespace
