/*
 * Exposes write_log, which forwards the page's level and message to the logger and returns any
 * failure it reports.
 */
#include "commands/log.h"

#include "core/logger.h"
#include "core/router.h"

namespace velmora {

void register_log_commands(Router& router, Logger& logger) {
  router.add("write_log", [&logger](Call& call) -> Outcome {
    if (auto logged = logger.log_with_level(call.text("level"), call.text("message")); !logged)
      return std::unexpected(std::move(logged.error()));
    return Reply::null();
  });
}

}  // namespace velmora
