#include "core/task_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Each job waits until every job has started: this finishes only if no job waits for another.
TEST(TaskPool, JobsNeverWaitForOneAnother) {
  TaskPool pool;
  constexpr int kJobs = 16;
  std::latch started(kJobs), finished(kJobs);
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_TRUE(pool.post([&] {
      started.arrive_and_wait();
      finished.count_down();
    }));
  }
  finished.wait();
}

TEST(TaskPool, AnIdleWorkerIsReused) {
  TaskPool pool;
  for (int i = 0; i < 20; ++i) {
    std::latch done(1);
    ASSERT_TRUE(pool.post([&] { done.count_down(); }));
    done.wait();
    // The worker counts as idle only once its job has returned.
    while (pool.idle_workers() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(pool.workers(), 1u);
}

}  // namespace
}  // namespace velmora
