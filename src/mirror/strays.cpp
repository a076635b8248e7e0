#include "strays.h"

#include <algorithm>
#include <iostream>

#include "batch.h"
#include "files.h"
#include "finish.h"
#include "processes.h"
#include "report.h"

namespace {

struct Deletion {
  bool dry_run;
  int deleted = 0;
};

// Deletes the entry path of a mirror, or in a dry run says it would.
// Whether it is gone.
bool Delete(Deletion* deletion, const std::string& path, bool folder) {
  const std::string what = folder ? "folder '" + path + "'" : "'" + path + "'";
  std::string error;
  if (deletion->dry_run) {
    std::cout << "delete " << what << "\n";
  } else if (folder ? platform::RemoveFolder(path, &error) : platform::RemoveFile(path, &error)) {
    Notice("deleted " + what);
  } else {
    Report("cannot delete " + what + ": " + error);
    return false;
  }
  ++deletion->deleted;
  return true;
}

// The names in a mirror folder, sorted, so that deletions come in order;
// false when there is no such folder.
bool SortedNames(const std::string& folder, std::vector<std::string>* names) {
  std::string error;
  if (!platform::ListFolder(folder, names, &error)) return false;
  std::sort(names->begin(), names->end());
  return true;
}

// The mirror folder of a source folder that is gone: its copies, then the
// folders in it that hold only copies, and then itself when nothing else
// is left in it. Whether it is gone.
bool DeleteGoneFolder(Deletion* deletion, const std::string& folder) {
  // Unlisted, they would hold it; a live run's stay, and so does it.
  if (!deletion->dry_run) RemoveLeftParts(folder);
  std::vector<std::string> names, every_name;
  std::string error;
  if (!SortedNames(folder, &names) || !platform::ListEveryName(folder, &every_name, &error)) {
    return false;
  }
  // A hidden entry, a NAS's thumbnails (QNAP's .@__thumb) as any other,
  // holds it, as a system folder does.
  bool emptied = every_name.size() == names.size();
  for (const std::string& name : names) {
    if (platform::Interrupted()) return false;
    std::string path = platform::JoinPath(folder, name);
    platform::EntryKind kind = platform::EntryKindOf(path);
    if (kind == platform::EntryKind::kFolder) {
      // A NAS's own, such as the thumbnails it makes of the copies.
      emptied = !IsSystemFolder(name) && DeleteGoneFolder(deletion, path) && emptied;
    } else if (IsStrayCopy(name, kind == platform::EntryKind::kFile, NameKeys())) {
      emptied = Delete(deletion, path, false) && emptied;
    } else {
      emptied = false;
    }
  }
  return emptied && !platform::Interrupted() && Delete(deletion, folder, true);
}

}  // namespace

int DeleteStrays(const std::string& mirror, const std::vector<std::string>& names,
                 const NameKeys& made, bool dry_run) {
  Deletion deletion{dry_run};
  std::vector<std::string> mirror_names;
  // No mirror folder yet: nothing to delete.
  if (!SortedNames(mirror, &mirror_names)) return 0;
  NameKeys listed;  // of the source folder's entries, once a mirror entry needs them
  bool listed_read = false;
  for (const std::string& name : mirror_names) {
    if (platform::Interrupted()) break;
    std::string key = platform::SameFileKey(name);
    // The copies the folder's images make, and the mirror folders of its
    // entries: an up-to-date mirror costs no status read.
    if (made.count(key) != 0) continue;
    if (!listed_read) {
      for (const std::string& entry : names) listed.insert(platform::SameFileKey(entry));
      listed_read = true;
    }
    if (SuffixOf(name) != ".webp" && listed.count(key) != 0) continue;
    std::string path = platform::JoinPath(mirror, name);
    platform::EntryKind kind = platform::EntryKindOf(path);
    if (kind == platform::EntryKind::kFolder) {
      if (listed.count(key) == 0 && !IsSystemFolder(name)) DeleteGoneFolder(&deletion, path);
    } else if (IsStrayCopy(name, kind == platform::EntryKind::kFile, made)) {
      Delete(&deletion, path, false);
    }
  }
  return deletion.deleted;
}
