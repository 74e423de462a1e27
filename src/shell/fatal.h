// Fatal start-up stops: one report line on standard error, then exit status 101.
#pragma once

#include <string_view>

namespace velmora::shell {

// Writes `{step}: "{cause}"`.
[[noreturn]] void fatal_stop(std::string_view step, std::string_view cause);
// Writes `line` as it stands.
[[noreturn]] void fatal_line(std::string_view line);

}  // namespace velmora::shell
