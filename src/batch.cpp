/*
 * Splits names at their first dot, and moves folder listings through text files that hold one name
 * a line. WriteListing sorts the names and leaves out one with a line break, because ReadLine
 * gives back one name for each line.
 */
#include "batch.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform.h"
#include "report.h"

std::string SuffixOf(const std::string& name) {
  size_t dot = name.find('.');
  // The dot stays with the suffix: "a.tar.gz" gives ".tar.gz" and the stem "a".
  return dot == std::string::npos ? "" : name.substr(dot);
}

std::string StemOf(const std::string& name) { return name.substr(0, name.find('.')); }

int isdir(const std::string& path) {
  platform::PathStatus status = platform::StatusOf(path);
  if (!status.read) return -1;
  return status.folder ? 1 : 0;
}

int CountLines(const std::string& filename) {
  std::ifstream ReadFile(filename);
  if (!ReadFile) return 0;
  int n = 0;
  std::string tmp;
  while (std::getline(ReadFile, tmp)) ++n;
  return n;
}

bool ReadLine(std::istream& in, std::string* line) {
  if (!std::getline(in, *line)) return false;
  // getline has already dropped the line feed, so a CRLF ending leaves one carriage return.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// A name with a line break would read back as two names.
static bool FitsOneLine(const std::string& name) {
  return name.find_first_of("\r\n") == std::string::npos;
}

bool WriteListing(const std::string& folder, const std::string& scratch) {
  std::ofstream out(scratch, std::ios::trunc);
  if (!out) {
    Report("cannot write '" + scratch + "': " + std::strerror(errno));
    return false;
  }
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListFolder(folder, &names, &error)) {
    // A failed listing is only reported; the result speaks of the scratch file alone.
    Report("cannot list folder '" + folder + "': " + error);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (FitsOneLine(name)) {
      out << name << '\n';
      continue;
    }
    std::string shown = name;
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    Report("leaving out '" + shown + "' in '" + folder + "': its name holds a line break");
  }
  // Closing flushes what is still buffered, so a late write error shows in fail().
  out.close();
  if (out.fail()) {
    Report("cannot write '" + scratch + "'");
    return false;
  }
  return true;
}
