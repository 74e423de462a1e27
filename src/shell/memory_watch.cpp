/*
 * A background thread polls the resident memory of this process's descendants with the given name
 * and sends SIGKILL to any that is over the limit. It rescans the process tree every kRescan, or
 * on the next round after a sample finds a process gone or killed. It samples every kSample until
 * the destructor sets stop_ and joins the thread.
 */
#include "shell/memory_watch.h"

#include <signal.h>
#include <unistd.h>

#include "shell/process_memory.h"

namespace velmora::shell {

MemoryWatch::MemoryWatch(std::string process_name, std::uint64_t limit_bytes)
    : name_(std::move(process_name)), limit_(limit_bytes), thread_([this] { run(); }) {}

MemoryWatch::~MemoryWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool MemoryWatch::sample() {
  bool all_there = true;
  for (pid_t pid : watched_) {
    const auto resident = resident_bytes(pid);
    if (!resident) {
      all_there = false;
      continue;
    }
    if (*resident <= limit_) continue;
    ended_ = true;  // before the end is seen anywhere
    kill(pid, SIGKILL);
    all_there = false;
  }
  return all_there;
}

void MemoryWatch::run() {
  auto rescan_at = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The lock is held only for the stop_ check and the wait, so the scan and the sample run
    // unlocked.
    lock.unlock();
    const auto now = std::chrono::steady_clock::now();
    if (now >= rescan_at) {
      watched_ = descendants_named(getpid(), name_);
      rescan_at = now + kRescan;
    }
    if (!sample()) rescan_at = now;
    lock.lock();
    wake_.wait_for(lock, kSample, [this] { return stop_; });
  }
}

}  // namespace velmora::shell
