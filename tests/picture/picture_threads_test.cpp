#include "picture_threads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::SizeIs;

std::string ThreadName() {
  std::ostringstream name;
  name << std::this_thread::get_id();
  return name.str();
}

// What a job made: the name of the thread that ran it, or what went wrong.
struct Made {
  std::string path, error;
};

Made Named() { return Made{ThreadName(), ""}; }

// Pictures asked for one after another, each done before the next, are all
// made by one thread: a thread that ended after each would be a new one.
TEST(PictureThreads, KeepsTheirThreadFromOnePictureToTheNext) {
  PictureThreads threads;
  std::set<std::string> makers;
  for (int i = 0; i < 5; ++i) makers.insert(threads.Add(Named).get().path);
  EXPECT_THAT(makers, SizeIs(1));
  EXPECT_EQ(makers.count(ThreadName()), 0u) << "made by the thread that asked";
}

// Pictures asked for at once are made at once: each of them waits until all
// have started, which a thread too few would never let happen.
TEST(PictureThreads, MakesAsManyAtOnceAsAreAskedFor) {
  const int kAtOnce = 4;
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  auto make = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    ++started;
    changed.notify_all();
    bool all = changed.wait_for(lock, std::chrono::seconds(60), [&] { return started == kAtOnce; });
    Made named = Named();
    if (!all) named.error = "only " + std::to_string(started) + " started";
    return named;
  };
  PictureThreads threads;
  std::vector<std::future<Made>> pictures(kAtOnce);
  for (std::future<Made>& picture : pictures) picture = threads.Add(make);
  std::set<std::string> makers;
  for (std::future<Made>& picture : pictures) {
    Made made = picture.get();
    EXPECT_EQ(made.error, "");
    makers.insert(made.path);
  }
  EXPECT_THAT(makers, SizeIs(kAtOnce));
}

// What was given before End is made, not dropped.
TEST(PictureThreads, EndAfterWhatTheyWereGiven) {
  std::vector<std::future<Made>> pictures(3);
  {
    PictureThreads threads;
    for (std::future<Made>& picture : pictures) picture = threads.Add(Named);
    threads.End();
  }
  for (std::future<Made>& picture : pictures) {
    ASSERT_EQ(picture.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_NE(picture.get().path, "");
  }
}

}  // namespace
