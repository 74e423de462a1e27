// Runs a program as a child process and collects its output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` with the current environment changed by `env` (nullopt unsets a variable), feeds
// it `input` on standard input and waits for it to end.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::optional<std::string>>& env = {},
                          const std::string& input = "");

}  // namespace velmora::testing
