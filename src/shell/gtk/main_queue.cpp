#include "shell/gtk/main_queue.h"

#include <glib.h>

namespace velmora::shell::gtk {

void MainQueue::post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.push_back(std::move(work));
  if (!scheduled_) {
    scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain, this, nullptr);
  }
}

int MainQueue::drain(void* self) {
  auto* q = static_cast<MainQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(q->mutex_);
    batch.swap(q->items_);
    q->scheduled_ = false;
  }
  // Work posted while the batch runs lands in a fresh idle source, after this batch.
  for (auto& work : batch) work();
  return G_SOURCE_REMOVE;
}

}  // namespace velmora::shell::gtk
