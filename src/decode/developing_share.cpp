/*
 * Adds up the bytes of all live shares under one mutex; a constructor blocks until its own fit.
 */
#include "developing_share.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex developing_mutex;
std::condition_variable developing_ended;
uint64_t developing_bytes = 0;
int waiting = 0;

}  // namespace

DevelopingShare::DevelopingShare(uint64_t bytes) : bytes_(bytes) {
  std::unique_lock<std::mutex> lock(developing_mutex);
  auto fits = [bytes] {
    // With nothing held any size passes, or one above the limit would wait for ever.
    return developing_bytes == 0 || developing_bytes + bytes <= kMostDevelopingBytes;
  };
  if (!fits()) {
    ++waiting;
    developing_ended.wait(lock, fits);
    --waiting;
  }
  developing_bytes += bytes;
}

DevelopingShare::~DevelopingShare() {
  std::lock_guard<std::mutex> lock(developing_mutex);
  developing_bytes -= bytes_;
  // Waiters need different amounts, so each wakes and tests again.
  developing_ended.notify_all();
}

int DevelopingShare::Waiting() {
  std::lock_guard<std::mutex> lock(developing_mutex);
  return waiting;
}
