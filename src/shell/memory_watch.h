// Holds processes to a memory limit from outside: a thread of its own reads the resident memory
// of every descendant of this process with a given name, every kSample, and ends (SIGKILL) one
// the moment it is over the limit. It works whatever the watched process does, a script that
// allocates in one synchronous run included. Which processes: found again every kRescan, and at
// once when one of them is gone.
//
// Thread-safe; stops its thread when destroyed.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::shell {

class MemoryWatch {
 public:
  static constexpr std::chrono::milliseconds kSample{10};
  static constexpr std::chrono::milliseconds kRescan{250};

  MemoryWatch(std::string process_name, std::uint64_t limit_bytes);
  MemoryWatch(const MemoryWatch&) = delete;
  MemoryWatch& operator=(const MemoryWatch&) = delete;
  ~MemoryWatch();

  // Whether a process was ended over the limit since the last call; clears it.
  bool take_ended() { return ended_.exchange(false); }
  std::uint64_t limit_bytes() const { return limit_; }

 private:
  void run();
  // One sample of every known process; false when one of them is gone.
  bool sample();

  const std::string name_;
  const std::uint64_t limit_;
  std::vector<pid_t> watched_;  // the watch thread's own
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;  // under mutex_
  std::thread thread_;
};

}  // namespace velmora::shell
