#include "commands/commands.h"

#include "commands/log.h"
#include "core/router.h"

namespace velmora {

// An explicit list, not self-registration: the linker drops unreferenced objects of a static
// library, and a command would silently stay "not found". One line per feature.
void register_commands(Router& router, Logger& logger) {
  register_log_commands(router, logger);
}

}  // namespace velmora
