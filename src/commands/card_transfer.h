// export_card and import_card: one file that carries a card and all its indexed media. An
// import's uploads log their cleanup failures through `logger`.
#pragma once

namespace velmora {

class Logger;
class Router;

void register_card_transfer_commands(Router& router, Logger& logger);

}  // namespace velmora
