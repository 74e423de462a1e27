/*
 * Builds a windowless bridge from the real grant table, the headless desktop services and the call
 * router. Each call is routed using the origin taken from the page URL.
 */
#include "shell/headless.h"

#include "shell/call_check.h"

namespace velmora::shell {
namespace {

PageGrantTable application_grants() {
  static constexpr std::string_view kMain[] = {kMainLabel};
  return *build_page_grant_table(kMain);  // the fixed pattern always compiles
}

}  // namespace

// Members are built in declaration order, so grants_ and desktop_ exist before the routers that
// hold them.
HeadlessBridge::HeadlessBridge(CommandHandler commands)
    : grants_(application_grants()), services_(desktop_), calls_(grants_, services_, std::move(commands)) {}

void HeadlessBridge::route(std::string name, nlohmann::json args, std::string_view page_url,
                           std::string_view window_label, std::shared_ptr<EventSink> window, Responder responder) {
  calls_.route({std::move(name), std::move(args)}, page_origin_of(page_url), window_label, std::move(window),
               std::move(responder));
}

}  // namespace velmora::shell
