// The folders that a pass of a watch walks: those whose entries changed,
// the folders that lead to them, and every folder of a tree that arrived.
#ifndef WEBPMIRROR_SCOPE_H_
#define WEBPMIRROR_SCOPE_H_

#include <set>
#include <string>

class FolderScope {
 public:
  // The entries of folder changed.
  void Add(const std::string& folder);
  // folder arrived with all below it (made, or moved in whole).
  void AddTree(const std::string& folder);
  // Anything may have changed: every folder is walked.
  void AddAll() { all_ = true; }

  bool Empty() const { return !all_ && folders_.empty() && trees_.empty(); }
  bool All() const { return all_; }
  // Whether a pass goes into folder: one that changed, one on the way to
  // one that changed, or one in a tree that arrived.
  bool Enters(const std::string& folder) const;

 private:
  std::set<std::string> folders_, trees_;
  bool all_ = false;
};

#endif  // WEBPMIRROR_SCOPE_H_
