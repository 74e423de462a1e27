// velmora-invoke: see invoke.h. Exit status 0 for OK, 1 for ERR, 2 for a usage error; a fatal
// set-up failure exits 101 with the program's report.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "core/logger.h"
#include "core/setup.h"
#include "invoke.h"

namespace {

void write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);  // detached tasks may still be unwinding: no static destructors
}

[[noreturn]] void usage_error(std::string_view why) {
  std::fprintf(stderr, "velmora-invoke: %.*s\n%s", static_cast<int>(why.size()), why.data(),
               velmora::tools::invoke_usage().c_str());
  finish(velmora::tools::kExitUsage);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = tools::parse_invoke_options(args);
  if (!options) usage_error(options.error());
  nlohmann::json call_args;
  if (!options->ipc) {
    auto loaded = tools::load_invoke_args(options->args);
    if (!loaded) usage_error(loaded.error());
    call_args = std::move(*loaded);
  }

  const Router& router = program_router();
  setup_app(global_state(), global_logger());

  if (options->ipc) {
    tools::serve_ipc(router, global_state(), stdin, write_line);
    finish(tools::kExitOk);
  }
  finish(tools::invoke_once(router, global_state(), std::move(options->command), std::move(call_args), write_line));
}
