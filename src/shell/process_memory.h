// What the kernel tells about other processes: their descendants by name, and their resident
// memory. Linux only (/proc). Thread-safe: reads only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora::shell {

// The descendants of `root` (children, their children, ...) whose name is `name`; the kernel
// keeps the first 15 bytes of a name, so `name` is compared as cut to 15.
std::vector<pid_t> descendants_named(pid_t root, std::string_view name);

// The resident memory of `pid` in bytes; nullopt when the process is gone or cannot be read.
std::optional<std::uint64_t> resident_bytes(pid_t pid);

}  // namespace velmora::shell
