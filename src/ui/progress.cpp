/*
 * Turns the tally and the last image begun into a window title and a status line cut to the
 * terminal's width. Begin comes before Working, which strips the parent folder it stores. Working
 * draws through Refresh, which limits the rate; Watching and End draw at once.
 */
#include "progress.h"

#include "console.h"
#include "files.h"
#include "report.h"

std::string TitleText(int done, int total, const std::string& name, bool ended) {
  return std::string("webpmirror: ") + (ended ? "done, " : "") + Thousands(done) + " of " +
         Thousands(total) + " (" + name + ")";
}

// count, then as much of image as columns leave room for.
static std::string FittedStatus(const std::string& count, const std::string& image, int columns) {
  std::string line = count + image;
  // Zero or negative columns leave no room, and the line comes out empty.
  size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 0;
  size_t width = TextWidth(line);
  if (width <= room) return line;
  if (room <= count.size() + 3) return count.substr(0, room);
  // By characters of UTF-8, never through one.
  size_t drop = width - (room - 3), at = 0;
  // For a width of 30 and room for 20, drop is 13: 17 remain, plus three dots. Continuation bytes
  // (10xxxxxx) are not counted, so the cut falls where a character starts.
  for (size_t dropped = 0; at < image.size(); ++at) {
    bool starts = (static_cast<unsigned char>(image[at]) & 0xC0) != 0x80;
    if (starts && dropped == drop) break;
    dropped += starts;
  }
  return count + "..." + image.substr(at);
}

std::string StatusText(int done, int total, const std::string& image, int columns) {
  return FittedStatus("[" + std::to_string(done) + "/" + std::to_string(total) + "] ", image,
                      columns);
}

std::string WatchTitleText(int copies, const std::string& name) {
  return "webpmirror: watching, " + CopiesMadeText(copies) + " (" + name + ")";
}

std::string WatchStatusText(int copies, const std::string& image, int columns) {
  return FittedStatus("[watching, " + Thousands(copies) + " made] ", image, columns);
}

void Progress::Begin(const std::string& folder) {
  size_t split = folder.find_last_of(platform::kSeparator);
  // Without a separator, npos + 1 wraps to 0, and name_ and parent_ both become the whole folder.
  name_ = folder.substr(split + 1);
  parent_ = folder.substr(0, split);
}

void Progress::Working(const std::string& image) {
  // The separator is compared too, so that "/a/trip2/x.jpg" is not taken as below "/a/trip".
  bool below = image.compare(0, parent_.size() + 1, parent_ + platform::kSeparator) == 0;
  image_ = below ? image.substr(parent_.size() + 1) : image;
  Refresh();
}

void Progress::Refresh() {
  if (!Shown()) return;
  auto now = std::chrono::steady_clock::now();
  // A skipped draw loses nothing: image_ and the tally are read afresh by the next one.
  if (now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  Show();
}

void Progress::Watching() {
  // Only the first call sets the baseline; a later one would put the count back to 0.
  if (!watching_) converted_before_ = tally.converted;
  watching_ = true;
  Show();
}

void Progress::Show() {
  if (watching_) {
    const int copies = tally.converted - converted_before_;
    if (title_) platform::SetTitle(WatchTitleText(copies, name_));
    if (status_line_) ShowStatus(WatchStatusText(copies, image_, platform::TerminalColumns()));
    return;
  }
  if (title_) platform::SetTitle(TitleText(tally.Done(), total_, name_, false));
  if (status_line_) {
    ShowStatus(StatusText(tally.Done(), total_, image_, platform::TerminalColumns()));
  }
}

void Progress::End() {
  if (title_) platform::SetTitle(TitleText(tally.Done(), total_, name_, true));
  if (status_line_) ShowStatus("");
}
