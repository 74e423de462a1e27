// Checks shared by the fuzz targets: a failed check prints what failed and aborts.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace velmora::fuzz {

inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The message ends with " at line L column C" and L, C name a place in the text.
inline void check_position(std::string_view text, std::string_view message) {
  auto at = message.rfind(" at line ");
  check(at != std::string_view::npos, "error without a position");
  unsigned long line = 0, column = 0;
  std::string tail(message.substr(at));
  int used = 0;
  check(std::sscanf(tail.c_str(), " at line %lu column %lu%n", &line, &column, &used) == 2, "position format");
  check(static_cast<std::size_t>(used) == tail.size(), "text after the position");
  check(line >= 1, "line 0");
  std::size_t start = 0;
  for (unsigned long l = 1; l < line; ++l) {
    auto lf = text.find('\n', start);
    check(lf != std::string_view::npos, "line beyond the text");
    start = lf + 1;
  }
  check(start + column <= text.size(), "column beyond the text");
  check(text.substr(start, column).find('\n') == std::string_view::npos, "column beyond the line");
}

}  // namespace velmora::fuzz
