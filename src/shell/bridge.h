// Where one keyed page call goes: the call check, then a shell service or the application's
// command handler. Shared by the window and the command-line tool. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/channel.h"
#include "core/router.h"
#include "shell/envelope.h"
#include "shell/grants.h"
#include "shell/services.h"

namespace velmora::shell {

// The application's command handler (dispatch_command). Takes the call and returns true, or
// returns false leaving it untouched when its name is no command.
using CommandHandler = std::function<bool(Invocation& call)>;

// A reply function answering through `responder`; callable once, from any thread.
AnswerFn reply_through(Responder responder);

class CallRouter {
 public:
  CallRouter(const PageGrantTable& grants, ServiceRouter& services, CommandHandler commands)
      : grants_(grants), services_(services), commands_(std::move(commands)) {}

  // Answers `call` exactly once through `responder`. An application command receives
  // `window` as its event sink; a name that is no command answers "Command {} not found".
  void route(BridgeCall call, const PageOrigin& origin, std::string_view window_label,
             std::shared_ptr<EventSink> window, Responder responder);

 private:
  const PageGrantTable& grants_;
  ServiceRouter& services_;
  CommandHandler commands_;
};

}  // namespace velmora::shell
