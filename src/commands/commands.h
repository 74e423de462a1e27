// The registration list: every feature installs its command handlers here, one line each.
#pragma once

namespace velmora {

class Logger;
class Router;

// Installs the handlers of every feature that has landed. Call once at start-up, before serving.
void register_commands(Router& router, Logger& logger);

}  // namespace velmora
