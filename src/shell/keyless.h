// What the shell writes on standard error about bridge messages dropped for lacking the
// invocation key: one line at a page load's first such message, none for the rest of that load,
// and at the next load one line with the count of the previous one. The lines never quote a
// message: it may carry secrets. Not thread-safe: the shell uses it on the main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::shell {

class KeylessLog {
 public:
  // One message was dropped: the line to write when it is the load's first.
  std::optional<std::string> dropped();
  // A new page load committed: the count line of the previous load, when it dropped any.
  std::optional<std::string> page_loaded();

 private:
  std::uint64_t this_load_ = 0;
};

}  // namespace velmora::shell
