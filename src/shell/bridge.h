// Where one keyed page call goes: the call check, then a shell service or the application's
// command handler. Shared by the window and the command-line tool. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/envelope.h"
#include "shell/grants.h"
#include "shell/services.h"

namespace velmora::shell {

// An application command as the handler receives it. The handler answers it later, from any
// thread, through the transport's channel under `call_id`.
struct CommandCall {
  std::string name;
  nlohmann::json args;
  std::string window;
  std::uint64_t call_id = 0;
};

// Takes the call and returns true, or returns false without answering when `name` is no
// command (the bridge then answers "Command {} not found" through the call's ReplyFn).
using CommandHandler = std::function<bool(CommandCall& call)>;

class CallRouter {
 public:
  CallRouter(const PageGrantTable& grants, ServiceRouter& services, CommandHandler commands)
      : grants_(grants), services_(services), commands_(std::move(commands)) {}

  // Answers `call` exactly once: through `reply`, or, for an application command the handler
  // took, through the handler under `call_id`.
  void route(BridgeCall call, const PageOrigin& origin, std::string_view window, std::uint64_t call_id,
             ReplyFn reply);

 private:
  const PageGrantTable& grants_;
  ServiceRouter& services_;
  CommandHandler commands_;
};

}  // namespace velmora::shell
