// What a folder word of the command line or the prompt names: the folder
// to convert, the mirror beside it, and where the run keeps its scratch
// lists.
#ifndef WEBPMIRROR_SOURCE_H_
#define WEBPMIRROR_SOURCE_H_

#include <string>

// How the system writes paths.
struct PathSyntax {
  char separator;          // the one that joins
  const char* separators;  // every one that separates
  bool drives;             // "C:\", "C:" and "\\server\share" begin paths, as "/" does
};

struct Source {
  std::string folder;     // {parent}/{name}
  std::string mirror;     // {parent}/{name}_lin/{name}
  std::string dir_list;   // the scratch lists, in {parent}: "dirlist.txt" and
  std::string file_list;  // "filelist.txt" as they always were for a plain name
  bool is_path = false;   // given as a path, not as a name in the working directory
};

// The source that word names, in the working directory path: a plain name
// ("pics", "pics/") is a folder of the working directory, as it always was;
// with paths, anything else is a path, relative to the working directory or
// absolute, whose run is the run of its last part in the folder above it.
// "" when word names one, else the line that refuses it: "", "." and "..",
// a path without paths, or one that ends in "." or ".." or is a root.
std::string SourceOf(const std::string& word, const std::string& path, const PathSyntax& syntax,
                     bool paths, Source* source);

// The length of the root that begins path: "/" (every leading separator),
// and with drives "C:\", "C:", "\\server\share\" and "\\?\C:\"; 0 for a
// relative path.
size_t RootLength(const std::string& path, const PathSyntax& syntax);

#endif  // WEBPMIRROR_SOURCE_H_
