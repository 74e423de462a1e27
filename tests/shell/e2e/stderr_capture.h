// Standard error of this process, captured into a file between begin() and end(). Not
// thread-safe; nothing else may redirect descriptor 2 meanwhile.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::e2e {

class StderrCapture {
 public:
  explicit StderrCapture(std::filesystem::path file) : file_(std::move(file)) {}
  void begin();
  // What was written since begin(); standard error goes back where it was.
  std::string end();

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

// How many lines of `text` are exactly `line`.
std::size_t count_lines(std::string_view text, std::string_view line);

}  // namespace velmora::e2e
