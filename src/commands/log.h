// write_log: the page's errors and warnings, appended to the error log.
#pragma once

namespace velmora {

class Logger;
class Router;

void register_log_commands(Router& router, Logger& logger);

}  // namespace velmora
