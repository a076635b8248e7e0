#include "picture_threads.h"

#include <system_error>
#include <utility>

void PictureThreads::Queue(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_.push_back(std::move(job));
  if (idle_ >= static_cast<int>(waiting_.size())) {
    woken_.notify_one();
    return;
  }
  try {
    threads_.emplace_back(&PictureThreads::Work, this);
    ++idle_;  // until it takes a job
    return;
  } catch (const std::system_error&) {
    // The system gives no more threads (its limits, or a full 32-bit
    // address space): a busy one takes the job once it is free.
    if (!threads_.empty()) return;
  }
  Job here = std::move(waiting_.back());
  waiting_.pop_back();
  lock.unlock();
  here([] {});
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
    // Idle again before its result is seen: the next job asked for then
    // finds this thread, not a new one.
    job([this] {
      std::lock_guard<std::mutex> relock(mutex_);
      ++idle_;
    });
    lock.lock();
  }
}
