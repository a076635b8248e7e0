// The threads that make pictures while the run goes on to the next images,
// feed them to their encoders, and finish the copies, which wait for their
// disk.
#ifndef WEBPMIRROR_PICTURE_THREADS_H_
#define WEBPMIRROR_PICTURE_THREADS_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A thread is added only when every one is busy, so there are never more
// than pictures made and fed and copies finished at once, and none waits
// for another's. They live until End: a run of thousands of pictures does
// not start and end a thread for each.
class PictureThreads {
 public:
  PictureThreads() = default;
  PictureThreads(const PictureThreads&) = delete;
  PictureThreads& operator=(const PictureThreads&) = delete;
  ~PictureThreads() { End(); }

  // Has work run on one of the threads; what it returns comes in the
  // future. Where the system gives no thread at all, it runs here and now.
  template <typename Work>
  auto Add(Work work) -> std::future<decltype(work())> {
    using Result = decltype(work());
    auto promise = std::make_shared<std::promise<Result>>();
    auto result = promise->get_future();
    Queue([work, promise](const std::function<void()>& done) {
      Result value = work();
      done();
      promise->set_value(std::move(value));
    });
    return result;
  }

  // Ends the threads once they are done with what they were given.
  void End();

 private:
  // A job calls its argument once its work is done, before its result is
  // seen.
  using Job = std::function<void(const std::function<void()>&)>;
  void Queue(Job job);
  void Work();

  std::mutex mutex_;
  std::condition_variable woken_;
  std::deque<Job> waiting_;  // what no thread has taken yet
  std::vector<std::thread> threads_;
  int idle_ = 0;
  bool ending_ = false;
};

#endif  // WEBPMIRROR_PICTURE_THREADS_H_
