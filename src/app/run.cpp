#include "app/run.h"

#include <cstdio>

#include "commands/commands.h"
#include "core/logger.h"
#include "core/setup.h"
#include "core/state_registry.h"

namespace velmora {

int run() {
  program_router();  // a registration bug aborts here, before set-up
  setup_app(global_state(), global_logger());
  std::fputs("velmora: set-up done (data root, log, database); the window comes with the desktop shell\n", stderr);
  std::fflush(stderr);
  return 0;
}

}  // namespace velmora
