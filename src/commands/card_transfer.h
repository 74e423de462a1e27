// export_card and import_card: one file that carries a card and all its indexed media.
#pragma once

namespace velmora {

class Router;

void register_card_transfer_commands(Router& router);

}  // namespace velmora
