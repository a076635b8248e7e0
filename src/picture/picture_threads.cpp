#include "picture_threads.h"

#include <system_error>
#include <utility>

std::future<Picture> PictureThreads::Add(std::function<Picture()> make) {
  Job job{std::move(make), {}};
  std::future<Picture> picture = job.picture.get_future();
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_.push_back(std::move(job));
  if (idle_ >= static_cast<int>(waiting_.size())) {
    woken_.notify_one();
    return picture;
  }
  try {
    threads_.emplace_back(&PictureThreads::Work, this);
    ++idle_;  // until it takes a job
    return picture;
  } catch (const std::system_error&) {
    // The system gives no more threads (its limits, or a full 32-bit
    // address space): a busy one takes the picture once it is free.
    if (!threads_.empty()) return picture;
  }
  Job here = std::move(waiting_.back());
  waiting_.pop_back();
  lock.unlock();
  here.picture.set_value(here.make());
  return picture;
}

void PictureThreads::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  woken_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void PictureThreads::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    woken_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    --idle_;
    lock.unlock();
    Picture picture = job.make();
    lock.lock();
    // Idle again before the picture is seen: the next one asked for then
    // finds this thread, not a new one.
    ++idle_;
    job.picture.set_value(std::move(picture));
  }
}
