#include "shell/bridge.h"

#include <fmt/format.h>

#include "shell/call_check.h"

namespace velmora::shell {

void CallRouter::route(BridgeCall call, const PageOrigin& origin, std::string_view window,
                       std::uint64_t call_id, ReplyFn reply) {
  auto route = check_call(grants_, call.name, window, window, origin);
  if (auto* refused = std::get_if<Refused>(&route)) {
    reply(std::unexpected(std::move(refused->message)));
    return;
  }
  if (auto* service = std::get_if<ServiceCall>(&route)) {
    services_.handle(*service, call.name, call.args, std::move(reply));
    return;
  }
  CommandCall command{call.name, std::move(call.args), std::string(window), call_id};
  if (!commands_ || !commands_(command))
    reply(std::unexpected(fmt::format("Command {} not found", call.name)));
}

}  // namespace velmora::shell
