// The fatal stop of start-up: one report line on standard error, then exit status 101.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

inline constexpr int kFatalExitStatus = 101;

// `message`: "`cause`" followed by a line feed; the cause is written as it is.
std::string format_fatal_report(std::string_view message, std::string_view cause);

// Writes the report to standard error, flushes, and ends the process with status 101 without
// running static destructors (detached threads may still be running). Any thread.
[[noreturn]] void fatal_stop(std::string_view message, std::string_view cause);

}  // namespace velmora
