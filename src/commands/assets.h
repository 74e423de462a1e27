// The seven asset commands: upload, delete, list, get (with content), retag, total size and
// player images. Each runs the store's operations and shapes the reply; store errors pass on
// byte for byte.
#pragma once

namespace velmora {

class Router;

void register_asset_commands(Router& router);

}  // namespace velmora
