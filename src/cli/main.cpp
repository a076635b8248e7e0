// webpmirror: asks for a folder's name, or takes folders from the command
// line, and converts their images to WebP, at quality 10 unless another is
// asked for, into {dirName}_lin/{dirName} beside each.
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "encoder.h"
#include "files.h"
#include "jobs.h"
#include "mirror_watch.h"
#include "options.h"
#include "picture.h"
#include "processes.h"
#include "progress.h"
#include "record.h"
#include "report.h"
#include "source.h"
#include "walk.h"
#include "window.h"

namespace {

// The folder words as given: on the command line, or the one typed at the
// prompt.
bool GetWords(const Options& options, std::vector<std::string>* words) {
  if (!options.folders.empty()) {
    *words = options.folders;
    return true;
  }
  std::cout << "input dirName:" << std::flush;
  std::string word;
  if (!platform::ReadWord(&word)) return false;
  words->push_back(word);
  return true;
}

// Why word names no source, or "" when it names one. A path must name a
// folder that is there; a plain name's listing says what is wrong with it,
// as it always has.
std::string RefusalOf(const std::string& word, const std::string& path, bool paths,
                      Source* source) {
  const PathSyntax syntax{platform::kSeparator, platform::kSeparators, platform::kDrives};
  std::string refusal = SourceOf(word, path, syntax, paths, source);
  if (!refusal.empty() || !source->is_path) return refusal;
  platform::PathStatus status = platform::StatusOf(source->folder);
  if (!status.read) return "no folder '" + word + "'";
  if (!status.folder) return "'" + word + "' is not a folder";
  return "";
}

// The sources the words name, in their order; each word that names none is
// refused by a report.
std::vector<Source> SourcesOf(const std::vector<std::string>& words, const std::string& path,
                              bool paths) {
  std::vector<Source> sources;
  for (const std::string& word : words) {
    Source source;
    std::string refusal = RefusalOf(word, path, paths, &source);
    if (refusal.empty()) {
      sources.push_back(source);
    } else {
      Report(refusal);
    }
  }
  return sources;
}

// What the run makes of source's mirror, whose record is made: as asked,
// or as made says.
MirrorPlan PlanFor(const Options& options, const Record& made) {
  return PlanMirror(options.quality, options.max_side, options.all_photos, made, options.update,
                    options.exif, options.min_rating);
}

NameRule NamesOf(const MirrorPlan& plan) {
  return plan.all_photos ? NameRule::kAllPhotos : NameRule::kExact;
}

// The images of every source, as the run will be given them: the walk's
// own rules, from the listings and the statuses alone.
int CountAll(const std::vector<Source>& sources, const WalkOptions& options, const Options& asked) {
  WalkOptions count = options;
  count.mode = WalkMode::kCount;
  count.update = false;
  count.deletes = false;
  WalkedFolders counted;
  Progress unseen(false, false);
  for (const Source& source : sources) {
    count.names = NamesOf(PlanFor(asked, ReadRecord(source)));
    WalkTree(source, count, nullptr, &counted, &unseen);
  }
  return unseen.tally.to_convert;
}

// A record goes beside a mirror that the run made, never in its place.
void WriteRecords(const std::vector<std::pair<Source, MirrorPlan>>& records) {
  for (const auto& [source, plan] : records) {
    std::string error;
    if (platform::StatusOf(source.mirror).folder && !WriteRecord(source, plan.record, &error)) {
      Report("cannot record the quality of '" + source.mirror + "': " + error);
    }
  }
}

// The walk's options that a run's options give every source.
WalkOptions WalkOptionsOf(const Options& options) {
  WalkOptions walk;
  walk.mode = options.dry_run ? WalkMode::kDryRun : WalkMode::kRun;
  walk.update = options.update;
  walk.recursive = options.recursive;
  walk.deletes = options.deletes;
  walk.paced = !options.jobs;
  return walk;
}

// One pass over source, as its record and the options say; the record it
// is to write once its copies are made goes into records.
void ConvertSource(const Source& source, const Options& options, WalkOptions walk,
                   Encoders* encoders, WalkedFolders* walked, Progress* progress,
                   std::vector<std::pair<Source, MirrorPlan>>* records) {
  Record made = ReadRecord(source);
  MirrorPlan plan = PlanFor(options, made);
  bool mirror_exists = platform::StatusOf(source.mirror).folder;
  walk.quality = plan.quality;
  walk.names = NamesOf(plan);
  walk.max_side = plan.max_side;
  walk.keeps_copies = plan.keeps_copies;
  walk.keeps_pictured = plan.keeps_pictured;
  walk.exif = plan.exif;
  walk.compares_dates = plan.compares_dates;
  walk.record_before_copies = RecordBeforeCopies(plan, made, mirror_exists);
  walk.jpeg_copies = made.jpeg_copies;
  walk.min_rating = plan.min_rating;
  walk.ratings_known = plan.ratings_known;
  walk.rated_below = plan.record.rated_below;
  // A mirror not made yet has no copies to make again.
  if (options.update && !plan.keeps_copies && mirror_exists) {
    Notice("converting every image of '" + source.folder + "' again: " + RemakeReason(plan));
  }
  progress->Begin(source.folder);
  // Only a run that did not end leaves part files or pictures.
  walk.removes_left_parts = !made.ended;
  if (!options.dry_run && !made.ended) RemoveLeftPictures(RecordPath(source));
  WalkFindings found;
  if (!WalkTree(source, walk, encoders, walked, progress, &found)) return;
  plan.record.jpeg_copies = JpegCopiesAfter(made.jpeg_copies, found.jpeg_copies, found.raws_alone);
  plan.record.rated_below = std::move(found.rated_below);
  // A pass held to some folders judged the photos of those alone.
  if (walk.limits.enters) {
    plan.record.rated_below.insert(made.rated_below.begin(), made.rated_below.end());
  }
  if (plan.writes_record || found.record_written || RecordText(plan.record) != RecordText(made)) {
    records->emplace_back(source, plan);
  }
}

// The sources whose mirrors this run alone watches, each held by a lock
// beside its mirror while locks live; one that another run watches is
// refused by a report that names that run.
std::vector<Source> TakeMirrors(const std::vector<Source>& sources,
                                std::vector<std::unique_ptr<platform::ProcessLock>>* locks) {
  std::vector<Source> taken;
  for (const Source& source : sources) {
    const std::string lock_path = source.mirror + ".watching";
    std::string error;
    auto lock = std::make_unique<platform::ProcessLock>();
    int holder = 0;
    const std::string above = lock_path.substr(0, lock_path.find_last_of(platform::kSeparator));
    if (platform::MakeFolders(above, &error) == platform::MakeResult::kFailed) {
      Report("cannot make folder '" + above + "': " + error);
    } else if (lock->Take(lock_path, &holder, &error)) {
      locks->push_back(std::move(lock));
      taken.push_back(source);
    } else if (error.empty()) {
      Report("'" + source.mirror + "' is watched already, by process " +
             (holder > 0 ? std::to_string(holder) : "unknown") + " (" + lock_path + ")");
    } else {
      Report("cannot watch '" + source.mirror + "': " + error);
    }
  }
  return taken;
}

// After the first pass: each source's mirror kept in step until an
// interrupt, each pass's copies made and recorded before the next.
void KeepInStep(MirrorWatch* watch, const Options& options, Encoders* encoders,
                Progress* progress) {
  const Tally before = progress->tally;
  auto start = std::chrono::steady_clock::now();
  progress->Watching();
  watch->Run([&](const Source& source, const WalkLimits& limits) {
    WalkOptions walk = WalkOptionsOf(options);
    walk.limits = limits;
    WalkedFolders walked;
    std::vector<std::pair<Source, MirrorPlan>> records;
    ConvertSource(source, options, walk, encoders, &walked, progress, &records);
    encoders->Drain();
    if (!platform::Interrupted()) WriteRecords(records);
    progress->Watching();
  });
  encoders->Finish();
  progress->End();
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  Notice(WatchLine(before, progress->tally, options.deletes, seconds.count()));
}

// With wait, every encoder is waited for and checked before it returns.
void ConvertFolders(const Options& options, bool wait, Progress* progress) {
  std::vector<std::string> words;
  if (!GetWords(options, &words)) {
    Report("no folder name given");
    return;
  }
  // From here on there are scratch lists and encoders to clean up after.
  platform::CatchInterrupts();
  std::string error;
  std::string path = platform::WorkingDirectory(&error);
  if (path.empty()) {
    Report("cannot read the working directory: " + error);
    return;
  }
  // The prompt takes a plain name only, as it always has.
  std::vector<Source> sources = SourcesOf(words, path, !options.folders.empty());
  std::vector<std::unique_ptr<platform::ProcessLock>> locks;
  if (options.watch) sources = TakeMirrors(sources, &locks);
  if (sources.empty()) return;
  auto start = std::chrono::steady_clock::now();
  // One set of encoders for every folder: one bound on them all.
  const int jobs = options.jobs ? *options.jobs : ProcessorsOf(platform::ProcessorsAllowed());
  Encoders encoders(progress, options.quiet, jobs);
  if (!encoders.Find(path, &error)) {
    Report("no encoder found: " + error);
    // A watch would only count, for hours, the copies it cannot make.
    if (options.watch) return;
  }
  WalkOptions walk = WalkOptionsOf(options);
  if (progress->Shown()) progress->SetTotal(CountAll(sources, walk, options));
  // Before the first pass: what changes while it runs is seen.
  std::optional<MirrorWatch> watch;
  if (options.watch) watch.emplace(sources, options.recursive, options.watch_interval);
  WalkedFolders walked;
  std::vector<std::pair<Source, MirrorPlan>> records;
  for (const Source& source : sources) {
    // After an interrupt no other folder is begun.
    if (platform::Interrupted()) break;
    ConvertSource(source, options, walk, &encoders, &walked, progress, &records);
  }
  if (options.dry_run) {
    progress->End();
    std::cout << DryRunLine(progress->tally, options.deletes) << "\n" << std::flush;
    return;
  }
  // A watch's encoders go on to its next passes.
  if (watch) {
    encoders.Drain();
  } else {
    encoders.Finish();
    progress->End();
  }
  // Only once the run has made its copies: an interrupted one leaves the
  // record written before them.
  if (platform::Interrupted()) {
    if (watch) encoders.Finish();
    return;
  }
  WriteRecords(records);
  // Once every encoder has ended: its own lines may have buried the run's.
  if (wait && encoders.StartedAny() && ProblemReported()) RepeatProblems();
  std::string pauses = PauseLine(progress->tally.paused, jobs);
  if (!pauses.empty()) Notice(pauses);
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  if (wait) Notice(ResultLine(progress->tally, options.deletes, seconds.count()));
  if (watch) KeepInStep(&*watch, options, &encoders, progress);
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
  // --quiet holds what the encoders say until they end: it waits as --wait
  // does. A dry run has nothing to wait for: it is over when it returns.
  bool waits = options.wait || options.quiet || options.dry_run || options.watch;
  // Where nothing else tells how far a long run has got.
  Progress progress(OwnsWindow(console), options.quiet && platform::ErrorIsTerminal());
  ConvertFolders(options, waits || OwnsWindow(console), &progress);
  if (platform::Interrupted()) platform::EndByInterrupt();
  if (HoldsWindowOpen(console, ProblemReported())) {
    std::cout << "Press Enter to close this window." << std::flush;
    platform::WaitForEnter();
  }
  return waits && ProblemReported() ? 1 : 0;
}
