/*
 * Builds the shell parts for the end-to-end test: a command handler that answers two test commands
 * itself and passes every other call to the program's router, plus a set-up step running the real
 * application set-up.
 */
#include "test_app.h"

#include <thread>

#include "commands/commands.h"
#include "core/logger.h"
#include "core/setup.h"
#include "core/state_registry.h"

namespace velmora::e2e {
namespace {

bool test_command(Invocation& call) {
  if (call.command == "e2e_echo") {
    call.responder.resolve(shell::to_json_text(call.args.value("value", nlohmann::json())));
    return true;
  }
  if (call.command == "e2e_emit") {
    const int count = call.args.value("count", 0);
    // The responder is moved into the detached thread, so the "done" answer is sent only after
    // every event has been emitted.
    std::thread([count, window = call.window, responder = std::move(call.responder)]() mutable {
      for (int i = 0; i < count; ++i)
        window->emit("chat-stream", R"({"type":"delta","content":")" + std::to_string(i) + "\"}");
      responder.resolve(R"("done")");
    }).detach();
    return true;
  }
  return dispatch_command(program_router(), global_state(), call);
}

}  // namespace

shell::gtk::ShellParts test_parts() {
  return {&test_command, [] { setup_app(global_state(), global_logger()); }};
}

}  // namespace velmora::e2e
