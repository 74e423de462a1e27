#include "core/task_pool.h"

#include <cerrno>
#include <system_error>
#include <thread>

namespace velmora {

TaskPool& TaskPool::shared() {
  static TaskPool* pool = new TaskPool;
  return *pool;
}

TaskPool::~TaskPool() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  exited_.wait(lock, [this] { return workers_ == 0; });
}

std::expected<void, int> TaskPool::post(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Every queued job has an idle worker of its own; when none is left for this one, a new
  // worker takes it.
  const bool worker_free = idle_ > jobs_.size();
  jobs_.push_back(std::move(job));
  if (worker_free) {
    wake_.notify_one();
    return {};
  }
  try {
    std::thread([this] { work(); }).detach();
    ++workers_;
  } catch (const std::system_error& e) {
    jobs_.pop_back();
    return std::unexpected(e.code().value() != 0 ? e.code().value() : EAGAIN);
  }
  return {};
}

std::size_t TaskPool::workers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workers_;
}

std::size_t TaskPool::idle_workers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_;
}

void TaskPool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // its captures go before the worker counts as idle
      lock.lock();
    }
    ++idle_;
    const bool woken = wake_.wait_for(lock, kIdleTimeout, [this] { return !jobs_.empty() || stopping_; });
    --idle_;
    if (!woken || jobs_.empty()) break;  // idle too long, or the pool is going away
  }
  --workers_;
  exited_.notify_all();  // under the lock: the pool cannot be gone before this returns
}

}  // namespace velmora
