// The pieces of the batch run: names, listings and their scratch files.
#ifndef WEBPMIRROR_BATCH_H_
#define WEBPMIRROR_BATCH_H_

#include <istream>
#include <string>

// A name's suffix runs from its first "." to its end; its stem is what comes
// before that "." (the whole name when it has none).
std::string SuffixOf(const std::string& name);
std::string StemOf(const std::string& name);

// 1 for a folder, 0 for anything else that exists, -1 when the status of
// the path cannot be read.
int isdir(const std::string& path);

// The number of lines of a file; 0 when it cannot be opened.
int CountLines(const std::string& filename);

// Reads one line of a scratch list, without its line feed or carriage return.
bool ReadLine(std::istream& in, std::string* line);

// Writes the sorted entry names of folder into scratch, one a line. The
// scratch file is emptied even when the folder cannot be listed. False when
// the scratch file itself cannot be written.
bool WriteListing(const std::string& folder, const std::string& scratch);

#endif  // WEBPMIRROR_BATCH_H_
