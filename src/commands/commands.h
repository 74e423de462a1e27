// The registration list: every feature installs its command handlers here, one line each.
#pragma once

namespace velmora {

class Logger;
class Router;

// Installs the handlers of every feature that has landed. Call once at start-up, before serving.
void register_commands(Router& router, Logger& logger);

// The program's router: every landed handler, write_log on global_logger(). Built at the first
// call (thread-safe) and never destroyed, so detached tasks may outlive any caller.
const Router& program_router();

}  // namespace velmora
