/*
 * Counts the dropped unkeyed messages of the current page load; page_loaded() reports the count
 * and resets it.
 */
#include "shell/keyless.h"

#include <fmt/format.h>

#include "shell/envelope.h"

namespace velmora::shell {

std::optional<std::string> KeylessLog::dropped() {
  // Post-increment: only the load's first drop, seen while the count is still 0, yields the line.
  if (this_load_++ != 0) return std::nullopt;
  return std::string(kUnkeyedLine);
}

std::optional<std::string> KeylessLog::page_loaded() {
  const std::uint64_t n = this_load_;
  this_load_ = 0;
  // A load that dropped nothing stays silent; a count of 3 reads "3 bridge messages".
  if (n == 0) return std::nullopt;
  return fmt::format("velmora: the last page load sent {} bridge message{} without the invocation key", n,
                     n == 1 ? "" : "s");
}

}  // namespace velmora::shell
