#include "shell/memory_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/process_memory.h"

namespace velmora::shell {
namespace {

constexpr std::uint64_t kMib = 1024 * 1024;

// A child named `name` that touches `grow_mib` MiB in one run, 1 MiB at a time, and then sleeps;
// it exits 0 after a minute.
pid_t spawn_child(const char* name, unsigned grow_mib) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_NAME, name);
  for (unsigned i = 0; i < grow_mib; ++i) {
    // mmap, not malloc: this test's process has other threads, and only async-signal-safe calls
    // are sure to work in a child forked from it.
    void* block = mmap(nullptr, kMib, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block != MAP_FAILED) std::memset(block, 1, kMib);
  }
  sleep(60);
  _exit(0);
}

// Waits for `pid`: its wait status.
int reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ProcessMemory, FindsDescendantsByNameAndReadsTheirMemory) {
  const pid_t small = spawn_child("velmora-small", 0);
  const pid_t big = spawn_child("velmora-big-grows", 64);  // longer than the kernel keeps
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(descendants_named(getpid(), "velmora-small"), std::vector<pid_t>{small});
  EXPECT_EQ(descendants_named(getpid(), "velmora-big-grows"), std::vector<pid_t>{big});
  EXPECT_TRUE(descendants_named(getpid(), "velmora-none").empty());
  const auto big_resident = resident_bytes(big);
  ASSERT_TRUE(big_resident);
  EXPECT_GE(*big_resident, 64 * kMib);
  EXPECT_LT(*resident_bytes(small), 64 * kMib);
  for (pid_t pid : {small, big}) {
    kill(pid, SIGKILL);
    reap(pid);
  }
  EXPECT_EQ(resident_bytes(big), std::nullopt);
}

TEST(MemoryWatch, EndsTheProcessThatPassesTheLimitAndNoOther) {
  MemoryWatch watch("velmora-hog", 128 * kMib);
  const pid_t hog = spawn_child("velmora-hog", 1024);
  const pid_t other = spawn_child("velmora-other", 256);  // over the limit, but not watched
  const pid_t modest = spawn_child("velmora-hog", 16);
  const int status = reap(hog);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(watch.take_ended());
  EXPECT_FALSE(watch.take_ended()) << "taken once";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (pid_t pid : {other, modest}) {
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "still running";
    kill(pid, SIGKILL);
    reap(pid);
  }
  EXPECT_FALSE(watch.take_ended());
}

}  // namespace
}  // namespace velmora::shell
