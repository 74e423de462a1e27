/*
 * Builds the command router first, then starts the GTK application with a dispatch callback and a
 * set-up callback that both work on the global state.
 */
#include "app/run.h"

#include "commands/commands.h"
#include "core/allocator.h"
#include "core/logger.h"
#include "core/router.h"
#include "core/setup.h"
#include "core/state_registry.h"
#include "shell/gtk/start.h"

namespace velmora {

int run() {
  tune_allocator();
  const Router& router = program_router();  // a registration bug aborts here, before the window
  shell::gtk::start_application({
      [&router](Invocation& call) { return dispatch_command(router, global_state(), call); },
      [] { setup_app(global_state(), global_logger()); },
  });
}

}  // namespace velmora
