#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "picture_threads.h"

namespace {

std::string ThreadName() {
  std::ostringstream name;
  name << std::this_thread::get_id();
  return name.str();
}

// In a process that has no room for another thread's stack (8 MB by
// default): 0 when two pictures were made by the thread that asked.
int PicturesWithoutRoomForAThread() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlim_t most = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20);
  rlimit limit{most, most};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 3;
  PictureThreads threads;
  const std::string asker = ThreadName();
  for (int i = 0; i < 2; ++i) {
    std::string maker = threads.Add(ThreadName).get();
    if (maker != asker) {
      std::cerr << "made by thread " << maker << ", not by the asker " << asker << '\n';
      return 1;
    }
  }
  return 0;
}

// Where the system gives no thread, the picture is made by the thread that
// asks for it, and nothing throws.
TEST(PictureThreads, MakeThePictureThemselvesWhereTheSystemGivesNoThread) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer's own memory cannot be held to a limit";
#endif
  // A fresh process, not a fork of this one with gtest's memory in it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(PicturesWithoutRoomForAThread()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
