// How far a long run has got, where the user can see it: in the title of
// a window of the run's own, and in a status line at a terminal.
#ifndef WEBPMIRROR_PROGRESS_H_
#define WEBPMIRROR_PROGRESS_H_

#include <chrono>
#include <string>

#include "tally.h"

class Progress {
 public:
  Progress(bool title, bool status_line) : title_(title), status_line_(status_line) {}

  // Whether it shows anything: only then is the total worth a walk.
  bool Shown() const { return title_ || status_line_; }
  void SetTotal(int total) { total_ = total; }
  // The folder being converted: its name goes in the title, and the folder
  // above it is left out of the image paths that the status line shows.
  void Begin(const std::string& folder);
  // An image whose encoder is starting.
  void Working(const std::string& image);
  // Shows the tally, at most a few times a second.
  void Refresh();
  // From the end of a watch's first pass on: the title and the status
  // line say that the run watches, and count the copies made since. Shown
  // at once, each time, as the watch waits.
  void Watching();
  // Once every encoder has ended: the title says it is done, the status
  // line goes.
  void End();

  Tally tally;  // counted by the walk and the encoders

 private:
  void Show();

  bool title_, status_line_;
  int total_ = 0;
  bool watching_ = false;
  int converted_before_ = 0;  // by the first pass of a watch
  std::string name_, parent_, image_;
  std::chrono::steady_clock::time_point shown_;
};

// What the title says: "webpmirror: 370 of 1,000 (photos)", and at the end
// "webpmirror: done, 998 of 1,000 (photos)".
std::string TitleText(int done, int total, const std::string& name, bool ended);

// The status line, "[370/1000] trip/IMG_0370.jpg", cut from the left of the
// image to fit in columns (one less, so that no terminal wraps it).
std::string StatusText(int done, int total, const std::string& image, int columns);

// What they say while the run watches: "webpmirror: watching, 12 copies
// made (photos)" and "[watching, 12 made] trip/IMG_0370.jpg", the last
// image begun, cut as StatusText cuts it.
std::string WatchTitleText(int copies, const std::string& name);
std::string WatchStatusText(int copies, const std::string& image, int columns);

#endif  // WEBPMIRROR_PROGRESS_H_
