// The web processes of this program, found through /proc. Linux only.
#pragma once

#include <sys/types.h>

#include <vector>

namespace velmora::e2e {

// The web processes this program started: its descendants named WebKitWebProcess (the kernel
// keeps 15 characters of a name).
std::vector<pid_t> web_processes();

}  // namespace velmora::e2e
