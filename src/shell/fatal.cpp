/*
 * Writes one fatal report line to standard error and ends the process with status 101.
 */
#include "shell/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace velmora::shell {

void fatal_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  std::fflush(stdout);
  // _exit skips atexit handlers and stdio flushing, hence the explicit flushes first.
  _exit(101);
}

void fatal_stop(std::string_view step, std::string_view cause) {
  fatal_line(std::string(step) + ": \"" + std::string(cause) + "\"");
}

}  // namespace velmora::shell
