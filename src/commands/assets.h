// The seven asset commands: upload, delete, list, get (with content), retag, total size and
// player images. Each runs the store's operations and shapes the reply; store errors pass on
// byte for byte. The index cycles log their cleanup failures through `logger`.
#pragma once

namespace velmora {

class Logger;
class Router;

void register_asset_commands(Router& router, Logger& logger);

}  // namespace velmora
