// For benchmarks that time child processes of their own binary: a clock the parent and its
// children share, the binary's own path, and the environment of a child in a fresh data root.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace velmora::bench {

// CLOCK_MONOTONIC in nanoseconds: a time taken in the parent compares with one in its child.
std::int64_t now_ns();

// A child's end at the moment it measures: prints now_ns() - `exec_ns` on a line of standard
// output and exits with 0 at once.
[[noreturn]] void exit_printing_ns_since(std::int64_t exec_ns);

// This binary's path (/proc/self/exe); empty when it cannot be read.
std::string self_path();

// The environment of a child started in `home` (testing::run_process): its XDG data, cache and
// config folders inside it, GSettings in memory and no shader cache, so that no start reads what
// the user's or an earlier start left.
std::map<std::string, std::optional<std::string>> child_env(const testing::TempDataRoot& home);

}  // namespace velmora::bench
