#include "scope.h"

#include "files.h"

namespace {

// Whether a path in paths is below folder.
bool HoldsBelow(const std::set<std::string>& paths, const std::string& folder) {
  const std::string below = folder + platform::kSeparator;
  auto first = paths.lower_bound(below);
  return first != paths.end() && first->compare(0, below.size(), below) == 0;
}

}  // namespace

void FolderScope::Add(const std::string& folder) { folders_.insert(folder); }

void FolderScope::AddTree(const std::string& folder) { trees_.insert(folder); }

bool FolderScope::Enters(const std::string& folder) const {
  if (all_ || folders_.count(folder) != 0) return true;
  if (HoldsBelow(folders_, folder) || HoldsBelow(trees_, folder)) return true;
  // In a tree that arrived: it or a folder above it is one.
  for (std::string above = folder;;) {
    if (trees_.count(above) != 0) return true;
    size_t slash = above.find_last_of(platform::kSeparator);
    if (slash == std::string::npos || slash == 0) return false;
    above.erase(slash);
  }
}
