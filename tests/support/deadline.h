// Turning a hang into a failure, for tests of calls that would never end on a regression.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace velmora::testing {

// A deadline long enough that reaching it means a hang: only turns a hang into a failure.
inline constexpr std::chrono::seconds kGenerousDeadline{30};

// Runs `unblock` on a thread of its own once kGenerousDeadline has passed, unless destroyed
// first. `unblock` ends what a hung call waits for (opens a gate, writes to a FIFO), so that the
// call answers and the test fails on that answer instead of hanging. The destructor joins.
class HangBreaker {
 public:
  explicit HangBreaker(std::function<void()> unblock)
      : thread_([this, unblock = std::move(unblock)] {
          std::unique_lock lock(mutex_);
          if (!cv_.wait_for(lock, kGenerousDeadline, [this] { return disarmed_; })) unblock();
        }) {}
  ~HangBreaker() {
    {
      std::lock_guard lock(mutex_);
      disarmed_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  HangBreaker(const HangBreaker&) = delete;
  HangBreaker& operator=(const HangBreaker&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool disarmed_ = false;
  std::thread thread_;  // last: started once the members it uses exist
};

}  // namespace velmora::testing
