// The task runtime: posted jobs run on worker threads that are kept for reuse.
//
// A job starts at once, on an idle worker or on a new one, so jobs never wait for one another
// and each may block (on files, the database or the network) for as long as it needs. A worker
// that stays idle for kIdleTimeout exits, so an idle program holds no workers it does not use.
//
// Thread-safety: post may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>

namespace velmora {

class TaskPool {
 public:
  static constexpr std::chrono::seconds kIdleTimeout{30};

  // The process's pool; never destroyed, so a job may run while the program exits.
  static TaskPool& shared();

  TaskPool() = default;
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  // Waits until every posted job has run and every worker has exited.
  ~TaskPool();

  // Runs `job`, which must not throw. Fails with the errno when no worker could be started; the
  // job is then dropped without running.
  std::expected<void, int> post(std::function<void()> job);

  // Workers alive now, idle or busy, and those of them that are idle (for tests).
  std::size_t workers() const;
  std::size_t idle_workers() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable exited_;
  bool stopping_ = false;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;     // workers waiting in work()
  std::size_t workers_ = 0;  // workers alive
};

}  // namespace velmora
