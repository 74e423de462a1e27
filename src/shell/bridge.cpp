/*
 * Routes each page call by check_call's verdict: a refusal rejects it, a service call goes to the
 * service router, and anything else goes to the application's command handler.
 */
#include "shell/bridge.h"

#include <fmt/format.h>

#include "shell/call_check.h"

namespace velmora::shell {

AnswerFn reply_through(Responder responder) {
  // The responder is kept behind a shared pointer so that every copy of the returned function
  // answers through the same responder.
  auto shared = std::make_shared<Responder>(std::move(responder));
  return [shared](Answer r) {
    if (r)
      shared->resolve(std::move(*r));
    else
      shared->reject(std::move(r.error()));
  };
}

void CallRouter::route(BridgeCall call, const PageOrigin& origin, std::string_view window_label,
                       std::shared_ptr<EventSink> window, Responder responder) {
  auto route = check_call(grants_, call.name, window_label, window_label, origin);
  if (auto* refused = std::get_if<Refused>(&route)) return responder.reject(std::move(refused->message));
  if (auto* service = std::get_if<ServiceCall>(&route))
    return services_.handle(*service, call.name, call.args, reply_through(std::move(responder)));
  Invocation command{call.name, std::move(call.args), std::move(window), std::move(responder)};
  // With no handler, or with one that declines the name, the call is still answered, with the
  // not-found error.
  if (!commands_ || !commands_(command)) command.responder.reject(command_not_found(command.command));
}

}  // namespace velmora::shell
