/*
 * Implements the helpers that benchmarks use to time child processes of their own binary: a
 * monotonic clock that parent and child share, a timed exit, and the binary's own path.
 */
#include "bench/support/child_process.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace velmora::bench {

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds are scaled to nanoseconds before tv_nsec is added; an int64 holds about 292
  // years of nanoseconds.
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void exit_printing_ns_since(std::int64_t exec_ns) {
  std::printf("%lld\n", static_cast<long long>(now_ns() - exec_ns));
  std::fflush(stdout);
  // _Exit skips atexit handlers and static destructors, so the shell's teardown never runs after
  // the figure is printed.
  std::_Exit(0);
}

std::string self_path() {
  char buf[4096];
  // readlink writes no terminating NUL, so the string is built from the returned length n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::map<std::string, std::optional<std::string>> child_env(const testing::TempDataRoot& home) {
  return {{"XDG_DATA_HOME", home.home()},
          {"XDG_CACHE_HOME", home.home() + "/cache"},
          {"XDG_CONFIG_HOME", home.home() + "/config"},
          {"GSETTINGS_BACKEND", "memory"},
          {"MESA_SHADER_CACHE_DISABLE", "true"}};
}

}  // namespace velmora::bench
