// webpmirror: asks for a folder's name, or takes it from the command line,
// and converts its images to WebP at quality 10 into {dirName}_lin/{dirName}
// beside it.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "batch.h"
#include "copy.h"
#include "encoder.h"
#include "options.h"
#include "platform.h"
#include "report.h"
#include "window.h"

namespace {

const char kDirList[] = "dirlist.txt";
const char kFileList[] = "filelist.txt";

// What every step of the run shares.
struct Run {
  Encoders encoders;
  std::string path;        // the working directory
  std::string source;      // {path}/{dirName}
  std::string source_key;  // its final path's platform::SameFileKey, links resolved
  std::string mirror;      // {path}/{dirName}_lin/{dirName}
  bool mirror_made = false;
  bool update = false;  // keep the copies that are up to date
};

// With --update: the images of one listing that share an output, by its
// platform::SameFileKey.
struct OutputGroup {
  int64_t newest_image = 0;  // modification time
  bool judged = false;       // once, before any of them starts: their encoders renew it
  bool kept = false;
};
using OutputGroups = std::unordered_map<std::string, OutputGroup>;

// Only regular files: the others are not converted, or fail to be.
void NoteImage(const std::string& input, const std::string& output, OutputGroups* groups) {
  platform::FileVersion image = platform::VersionOf(input);
  if (!image.regular) return;
  auto noted = groups->emplace(platform::SameFileKey(output), OutputGroup{image.modified});
  OutputGroup& group = noted.first->second;
  group.newest_image = std::max(group.newest_image, image.modified);
}

// Whether --update keeps the output as it is: no encoder, no pause.
bool KeepsCopy(const Run& run, OutputGroups& groups, const std::string& output) {
  if (!run.update) return false;
  auto noted = groups.find(platform::SameFileKey(output));
  if (noted == groups.end()) return false;
  OutputGroup& group = noted->second;
  if (!group.judged) {
    platform::FileVersion version = platform::VersionOf(output);
    group.kept = IsUpToDate(version, version.exists ? ReadHead(output) : "", group.newest_image);
    group.judged = true;
  }
  return group.kept;
}

// "pics/" names the same folder as "pics".
std::string WithoutTrailingSeparators(std::string word) {
  word.erase(word.find_last_not_of(platform::kSeparators) + 1);
  return word;
}

// Only a plain name inside the working directory: "" would list the working
// directory itself and ".." would write beside it.
bool IsFolderName(const std::string& dir_name) {
  return !dir_name.empty() && dir_name != "." && dir_name != ".." &&
         dir_name.find_first_of(platform::kSeparators) == std::string::npos;
}

// Reports what went wrong; an existing folder is reported only when asked.
void MakeFolder(const std::string& folder, bool report_existing) {
  std::string error;
  switch (platform::MakeFolders(folder, &error)) {
    case platform::MakeResult::kMade:
      break;
    case platform::MakeResult::kExisted:
      if (report_existing) Notice("folder '" + folder + "' already exists");
      break;
    case platform::MakeResult::kFailed:
      Report("cannot make folder '" + folder + "': " + error);
      break;
  }
}

// A mirror folder that links put into the source folder, or onto it: copies
// there would replace the images or sit among them. Reported.
bool IsInSource(const Run& run, const std::string& mirror) {
  const std::string& folder = run.source_key;
  std::string inner = platform::SameFileKey(platform::FinalPath(mirror));
  if (inner != folder && inner.compare(0, folder.size() + 1, folder + platform::kSeparator) != 0) {
    return false;
  }
  Report("folder '" + mirror + "' is the source folder '" + run.source +
         "' or inside it: nothing is converted into it");
  return true;
}

// A pipe or a device would hold an encoder forever.
bool IsEncodable(const std::string& input, const platform::PathStatus& status) {
  if (!status.read || status.folder || status.regular) return true;
  Report("skipping '" + input + "': not a regular file");
  return false;
}

void ReportProblems(const Listing& listing) {
  for (const std::string& problem : listing.problems) Report(problem);
}

std::string TopLevelOutput(const Run& run, const std::string& entry) {
  return platform::JoinPath(run.mirror, StemOf(entry) + ".webp");
}

// Every top-level entry that is a file is converted.
OutputGroups TopLevelImages(const Run& run, const std::string& dir_list) {
  OutputGroups groups;
  std::istringstream entries(dir_list);
  for (std::string entry; ReadLine(entries, &entry);) {
    NoteImage(platform::JoinPath(run.source, entry), TopLevelOutput(run, entry), &groups);
  }
  return groups;
}

void ConvertTopLevelFile(Run& run, const std::string& entry, const platform::PathStatus& status,
                         OutputGroups& groups) {
  std::string input = platform::JoinPath(run.source, entry);
  if (!IsEncodable(input, status)) return;
  // After an interrupt the walk only counts: nothing is made.
  if (!run.mirror_made && !platform::Interrupted()) {
    MakeFolder(run.mirror, false);
    run.mirror_made = true;
  }
  std::string output = TopLevelOutput(run, entry);
  if (!KeepsCopy(run, groups, output)) run.encoders.StartEncoder(input, output);
}

std::string SubfolderInput(const Run& run, const std::string& entry, const std::string& file) {
  return platform::JoinPath(platform::JoinPath(run.source, entry), file);
}

std::string SubfolderOutput(const Run& run, const std::string& entry, const std::string& file) {
  return platform::JoinPath(platform::JoinPath(run.mirror, entry), StemOf(file) + ".webp");
}

OutputGroups SubfolderImages(const Run& run, const std::string& entry,
                             const std::string& file_list) {
  OutputGroups groups;
  std::istringstream files(file_list);
  for (std::string file; ReadLine(files, &file);) {
    if (!IsConverted(file)) continue;
    NoteImage(SubfolderInput(run, entry, file), SubfolderOutput(run, entry, file), &groups);
  }
  return groups;
}

// Converts the .png and .jpg files named in the file list of one entry.
void ConvertSubdirectory(Run& run, const std::string& entry, const std::string& file_list) {
  OutputGroups groups = run.update ? SubfolderImages(run, entry, file_list) : OutputGroups();
  std::istringstream files(file_list);
  std::string file, near_miss;
  int near_misses = 0;
  while (ReadLine(files, &file)) {
    if (IsNearMiss(file) && near_misses++ == 0) near_miss = file;
    if (!IsConverted(file)) continue;
    std::string input = SubfolderInput(run, entry, file);
    if (!IsEncodable(input, platform::StatusOf(input))) continue;
    std::string output = SubfolderOutput(run, entry, file);
    // The pause paces starts; a start that did not happen needs none.
    if (!KeepsCopy(run, groups, output) && run.encoders.StartEncoder(input, output)) {
      platform::Pause(100);
    }
  }
  // A camera's IMG_0001.JPG would otherwise be left out in silence.
  if (near_misses > 0) {
    Notice("leaving out " + std::to_string(near_misses) +
           (near_misses == 1 ? " image" : " images") + " in '" +
           platform::JoinPath(run.source, entry) + "', such as '" + near_miss +
           "': in a subfolder only names that end exactly in .png or .jpg are converted");
  }
}

void ConvertEntry(Run& run, const std::string& entry, OutputGroups& top_level) {
  std::string entry_path = platform::JoinPath(run.source, entry);
  platform::PathStatus status = platform::StatusOf(entry_path);
  if (isdir(status) == 0) {
    ConvertTopLevelFile(run, entry, status, top_level);
    return;
  }
  // Anything else, even an entry whose status cannot be read, is a folder.
  Listing listing = WriteListing(entry_path, kFileList);
  ReportProblems(listing);
  std::string mirror = platform::JoinPath(run.mirror, entry);
  if (IsInSource(run, mirror)) return;
  // A rerun expects the mirror folders of the run before.
  if (!platform::Interrupted()) MakeFolder(mirror, !run.update);
  if (listing.written) ConvertSubdirectory(run, entry, listing.text);
}

void DeleteScratch(const char* scratch) {
  std::string error;
  if (!platform::RemoveScratch(scratch, &error))
    Report("cannot delete '" + std::string(scratch) + "': " + error);
}

// The folder's name as given: on the command line, or typed at the prompt.
bool GetWord(const Options& options, std::string* word) {
  if (options.folder_given) {
    *word = options.folder;
    return true;
  }
  std::cout << "input dirName:" << std::flush;
  return platform::ReadWord(word);
}

// With wait, every encoder is waited for and checked before it returns.
void ConvertFolder(const Options& options, bool wait) {
  // The encoders' start-up record, made once for every start of the run.
  Run run;
  run.update = options.update;
  std::string word;
  if (!GetWord(options, &word)) {
    Report("no folder name given");
    return;
  }
  // From here on there are scratch lists and encoders to clean up after.
  platform::CatchInterrupts();
  std::string dir_name = WithoutTrailingSeparators(word);
  if (!IsFolderName(dir_name)) {
    Report("'" + word + "' does not name a folder in the working directory");
    return;
  }
  std::string error;
  run.path = platform::WorkingDirectory(&error);
  if (run.path.empty()) {
    Report("cannot read the working directory: " + error);
    return;
  }
  if (!run.encoders.Find(run.path, &error)) Report("no encoder found: " + error);
  run.source = platform::JoinPath(run.path, dir_name);
  run.source_key = platform::SameFileKey(platform::FinalPath(run.source));
  run.mirror = platform::JoinPath(platform::JoinPath(run.path, dir_name + "_lin"), dir_name);

  if (!IsInSource(run, run.mirror)) {
    Listing listing = WriteListing(run.source, kDirList);
    ReportProblems(listing);
    int entry_count = CountLines(listing.text);
    OutputGroups top_level = run.update ? TopLevelImages(run, listing.text) : OutputGroups();
    std::istringstream entries(listing.text);
    std::string entry;
    for (int i = 1; i <= entry_count && ReadLine(entries, &entry); ++i) {
      ConvertEntry(run, entry, top_level);
    }
  }

  run.encoders.Finish(wait);
  DeleteScratch(kFileList);
  DeleteScratch(kDirList);
  // Once every encoder has ended: its own lines may have buried the run's.
  if (wait && run.encoders.StartedAny() && ProblemReported() && !platform::Interrupted()) {
    RepeatProblems();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // First, before any file of the run is open and could take the place of
  // a closed standard stream.
  platform::SetUpProcess();
  Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case Options::Action::kHelp:
      std::cout << UsageText() << std::flush;
      return 0;
    case Options::Action::kVersion:
      std::cout << VersionText() << std::flush;
      return 0;
    case Options::Action::kRefuse:
      Report(options.refusal + " (see --help)");
      return 2;
    case Options::Action::kRun:
      break;
  }
  // Before any encoder shares the console.
  platform::ConsoleFacts console = platform::ConsoleAtStart();
  // In a window of its own the run waits for its encoders in any case: the
  // window stays while they work, and so their failures are seen too.
  ConvertFolder(options, options.wait || OwnsWindow(console));
  if (platform::Interrupted()) platform::EndByInterrupt();
  if (HoldsWindowOpen(console, ProblemReported())) {
    std::cout << "Press Enter to close this window." << std::flush;
    platform::WaitForEnter();
  }
  return options.wait && ProblemReported() ? 1 : 0;
}
