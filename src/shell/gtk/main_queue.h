// The one ordered channel to the main thread: a mutex-guarded deque drained by a single idle
// source. Everything posted runs on the main thread in posting order, so a command's events
// reach the page before its reply.
//
// post() is safe from any thread; the queue lives for the whole process.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace velmora::shell::gtk {

class MainQueue {
 public:
  void post(std::function<void()> work);

 private:
  static int drain(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> items_;  // guarded by mutex_
  bool scheduled_ = false;                    // guarded by mutex_: an idle source is pending
};

}  // namespace velmora::shell::gtk
