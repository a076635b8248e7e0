// webpmirror: asks for a folder's name and converts its images to WebP at
// quality 10 into {dirName}_lin/{dirName} beside it.
#include <fstream>
#include <iostream>
#include <string>

#include "batch.h"
#include "encoder.h"
#include "platform.h"
#include "report.h"

namespace {

const char kDirList[] = "dirlist.txt";
const char kFileList[] = "filelist.txt";

// What every step of the run shares.
struct Run {
  Encoders encoders;
  std::string path;    // the working directory
  std::string source;  // {path}/{dirName}
  std::string mirror;  // {path}/{dirName}_lin/{dirName}
  bool mirrorMade = false;
};

// Only a plain name inside the working directory: "" would list the working
// directory itself and ".." would write beside it.
bool IsFolderName(const std::string& dirName) {
  return dirName != "." && dirName != ".." &&
         dirName.find_first_of(platform::kSeparators) == std::string::npos;
}

// Reports what went wrong; an existing folder is reported only when asked.
void MakeFolder(const std::string& folder, bool reportExisting) {
  std::string error;
  switch (platform::MakeFolders(folder, &error)) {
    case platform::MakeResult::kMade:
      break;
    case platform::MakeResult::kExisted:
      if (reportExisting) Report("folder '" + folder + "' already exists");
      break;
    case platform::MakeResult::kFailed:
      Report("cannot make folder '" + folder + "': " + error);
      break;
  }
}

// A pipe or a device would hold an encoder forever.
bool IsEncodable(const std::string& input) {
  platform::PathStatus status = platform::StatusOf(input);
  if (!status.read || status.folder || status.regular) return true;
  Report("skipping '" + input + "': not a regular file");
  return false;
}

void ConvertTopLevelFile(Run& run, const std::string& dir_lines) {
  std::string input = platform::JoinPath(run.source, dir_lines);
  if (!IsEncodable(input)) return;
  if (!run.mirrorMade) {
    MakeFolder(run.mirror, false);
    run.mirrorMade = true;
  }
  run.encoders.StartEncoder(run.path, input,
                            platform::JoinPath(run.mirror, StemOf(dir_lines) + ".webp"));
}

// Converts the .png and .jpg files listed in the file list of one entry.
void ConvertSubdirectory(Run& run, const std::string& dir_lines) {
  std::ifstream inFile(kFileList);
  std::string file_lines;
  while (ReadLine(inFile, &file_lines)) {
    std::string suffix = SuffixOf(file_lines);
    if (suffix != ".png" && suffix != ".jpg") continue;
    std::string input = platform::JoinPath(platform::JoinPath(run.source, dir_lines), file_lines);
    if (!IsEncodable(input)) continue;
    std::string file_name = StemOf(file_lines);
    run.encoders.StartEncoder(
        run.path, input,
        platform::JoinPath(platform::JoinPath(run.mirror, dir_lines), file_name + ".webp"));
    platform::Pause(100);
  }
}

void ConvertEntry(Run& run, const std::string& dir_lines) {
  std::string entry = platform::JoinPath(run.source, dir_lines);
  if (isdir(entry) == 0) {
    ConvertTopLevelFile(run, dir_lines);
    return;
  }
  // Anything else, even an entry whose status cannot be read, is a folder.
  bool listed = WriteListing(entry, kFileList);
  MakeFolder(platform::JoinPath(run.mirror, dir_lines), true);
  if (listed) ConvertSubdirectory(run, dir_lines);
}

void DeleteScratch(const char* scratch) {
  std::string error;
  if (!platform::RemoveFile(scratch, &error))
    Report("cannot delete '" + std::string(scratch) + "': " + error);
}

}  // namespace

int main() {
  Run run;  // first of all: the encoders' start-up record
  std::cout << "input dirName:" << std::flush;
  std::string dirName;
  if (!(std::cin >> dirName)) {
    Report("no folder name given");
    return 0;
  }
  if (!IsFolderName(dirName)) {
    Report("'" + dirName + "' does not name a folder in the working directory");
    return 0;
  }
  std::string error;
  run.path = platform::WorkingDirectory(&error);
  if (run.path.empty()) {
    Report("cannot read the working directory: " + error);
    return 0;
  }
  run.source = platform::JoinPath(run.path, dirName);
  run.mirror = platform::JoinPath(platform::JoinPath(run.path, dirName + "_lin"), dirName);

  int dirNum = WriteListing(run.source, kDirList) ? CountLines(kDirList) : 0;
  std::ifstream inDir(kDirList);
  std::string dir_lines;
  for (int i = 1; i <= dirNum && ReadLine(inDir, &dir_lines); ++i) ConvertEntry(run, dir_lines);
  inDir.close();

  DeleteScratch(kFileList);
  DeleteScratch(kDirList);
  return 0;
}
