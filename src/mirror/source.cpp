#include "source.h"

#include <cstring>

static const char kDirList[] = "dirlist.txt";
static const char kFileList[] = "filelist.txt";

static bool IsSeparator(const std::string& path, size_t i, const PathSyntax& syntax) {
  return i < path.size() && std::strchr(syntax.separators, path[i]) != nullptr;
}

static size_t SkipSeparators(const std::string& path, size_t i, const PathSyntax& syntax) {
  while (IsSeparator(path, i, syntax)) ++i;
  return i;
}

static size_t SkipName(const std::string& path, size_t i, const PathSyntax& syntax) {
  while (i < path.size() && !IsSeparator(path, i, syntax)) ++i;
  return i;
}

// "server\share\" from start on; the whole path when the share is missing.
static size_t ShareRoot(const std::string& path, size_t start, const PathSyntax& syntax) {
  size_t server_end = SkipName(path, start, syntax);
  size_t share = SkipSeparators(path, server_end, syntax);
  size_t share_end = SkipName(path, share, syntax);
  if (share == share_end) return path.size();
  return SkipSeparators(path, share_end, syntax);
}

// "C:\" or "C:" from start on, else 0.
static size_t DriveRoot(const std::string& path, size_t start, const PathSyntax& syntax) {
  if (path.size() < start + 2 || path[start + 1] != ':') return 0;
  char drive = path[start];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return 0;
  return SkipSeparators(path, start + 2, syntax) - start;
}

size_t RootLength(const std::string& path, const PathSyntax& syntax) {
  size_t leading = SkipSeparators(path, 0, syntax);
  if (!syntax.drives) return leading;
  // The long form takes what follows it as it stands.
  if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return ShareRoot(path, 8, syntax);
  if (path.compare(0, 4, "\\\\?\\") == 0) return 4 + DriveRoot(path, 4, syntax);
  if (leading >= 2) return ShareRoot(path, leading, syntax);
  if (leading == 1) return 1;
  return DriveRoot(path, 0, syntax);
}

// name in folder; a root ("/", "C:\", or "C:" for its drive's working
// directory) takes it without another separator.
static std::string JoinUnder(const std::string& folder, const std::string& name,
                             const PathSyntax& syntax) {
  if (!folder.empty() && RootLength(folder, syntax) == folder.size()) return folder + name;
  return folder + syntax.separator + name;
}

std::string SourceOf(const std::string& word, const std::string& path, const PathSyntax& syntax,
                     bool paths, Source* source) {
  size_t root = RootLength(word, syntax);
  // "pics/" names the same folder as "pics".
  std::string trimmed = word;
  while (trimmed.size() > root && IsSeparator(trimmed, trimmed.size() - 1, syntax)) {
    trimmed.pop_back();
  }
  size_t last = trimmed.find_last_of(syntax.separators);
  bool plain = root == 0 && last == std::string::npos;
  // "" would list the working directory itself and ".." would write beside it.
  if (!(plain || paths) || trimmed.empty() || trimmed == "." || trimmed == "..") {
    return "'" + word + "' does not name a folder in the working directory";
  }
  if (plain) {
    *source = Source{JoinUnder(path, trimmed, syntax),
                     JoinUnder(JoinUnder(path, trimmed + "_lin", syntax), trimmed, syntax),
                     kDirList, kFileList, false};
    return "";
  }
  if (trimmed.size() == root) {
    return "'" + word + "' is a root folder: its mirror needs a folder above it to go in";
  }
  size_t name_start = last == std::string::npos || last < root ? root : last + 1;
  std::string name = trimmed.substr(name_start);
  // The run of such a folder would be that of another, under another name.
  if (name == "." || name == "..") {
    return "'" + word + "' ends in '" + name + "': name the folder itself";
  }
  std::string parent = trimmed.substr(0, name_start);
  while (parent.size() > root && IsSeparator(parent, parent.size() - 1, syntax)) parent.pop_back();
  if (root == 0) parent = parent == "." ? path : JoinUnder(path, parent, syntax);
  *source = Source{JoinUnder(parent, name, syntax),
                   JoinUnder(JoinUnder(parent, name + "_lin", syntax), name, syntax),
                   JoinUnder(parent, kDirList, syntax), JoinUnder(parent, kFileList, syntax), true};
  return "";
}
