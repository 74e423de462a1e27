/*
 * Builds the one-line fatal report and ends the process with it.
 */
#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace velmora {

std::string format_fatal_report(std::string_view message, std::string_view cause) {
  return fmt::format("{}: \"{}\"\n", message, cause);
}

void fatal_stop(std::string_view message, std::string_view cause) {
  std::string report = format_fatal_report(message, cause);
  // Standard output is flushed first so its earlier text comes out before the report; _Exit then
  // skips atexit handlers.
  std::fflush(stdout);
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  std::_Exit(kFatalExitStatus);
}

}  // namespace velmora
