#include "test_app.h"

#include <thread>

namespace velmora::e2e {
namespace {

shell::gtk::Shell* g_shell = nullptr;

bool test_command(shell::CommandCall& call) {
  if (call.name == "e2e_echo") {
    g_shell->answer(call.call_id, shell::to_json_text(call.args.value("value", nlohmann::json())));
    return true;
  }
  if (call.name == "e2e_emit") {
    const int count = call.args.value("count", 0);
    std::thread([count, id = call.call_id] {
      for (int i = 0; i < count; ++i)
        g_shell->emit("chat-stream", R"({"type":"delta","content":")" + std::to_string(i) + "\"}");
      g_shell->answer(id, std::string(R"("done")"));
    }).detach();
    return true;
  }
  return false;
}

}  // namespace

void set_test_shell(shell::gtk::Shell* shell) { g_shell = shell; }
bool has_core() { return false; }

shell::gtk::ShellParts test_parts() {
  return {[](shell::CommandCall& call) { return test_command(call); }, [] {}};
}

}  // namespace velmora::e2e
