// The threads that make pictures while the run goes on to the next images.
#ifndef WEBPMIRROR_PICTURE_THREADS_H_
#define WEBPMIRROR_PICTURE_THREADS_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "picture.h"

// A thread is added only when every one is busy, so there are never more
// than pictures made at once. They live until End: a run of thousands of
// pictures does not start and end a thread for each.
class PictureThreads {
 public:
  PictureThreads() = default;
  PictureThreads(const PictureThreads&) = delete;
  PictureThreads& operator=(const PictureThreads&) = delete;
  ~PictureThreads() { End(); }

  // Has make run on one of the threads; its picture comes in the future.
  // Where the system gives no thread at all, make runs here and now.
  std::future<Picture> Add(std::function<Picture()> make);

  // Ends the threads once they are done with what they were given.
  void End();

 private:
  struct Job {
    std::function<Picture()> make;
    std::promise<Picture> picture;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable woken_;
  std::deque<Job> waiting_;  // what no thread has taken yet
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool ending_ = false;
};

#endif  // WEBPMIRROR_PICTURE_THREADS_H_
