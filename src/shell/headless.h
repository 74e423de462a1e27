// The page bridge without a window, for tools: the real call check and service router, the
// desktop services answering "{key} needs the desktop shell". Not thread-safe: route() from one
// thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/bridge.h"

namespace velmora::shell {

class HeadlessBridge {
 public:
  explicit HeadlessBridge(CommandHandler commands);
  HeadlessBridge(const HeadlessBridge&) = delete;  // the routers point at the members
  HeadlessBridge& operator=(const HeadlessBridge&) = delete;

  // Checks and routes one call as if the page at `page_url` in window `window_label` sent it
  // (the invocation key aside); answers through `responder`.
  void route(std::string name, nlohmann::json args, std::string_view page_url, std::string_view window_label,
             std::shared_ptr<EventSink> window, Responder responder);

 private:
  PageGrantTable grants_;
  HeadlessDesktop desktop_;
  ServiceRouter services_;
  CallRouter calls_;
};

}  // namespace velmora::shell
