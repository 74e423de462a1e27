// new_game: clears a card's chat history and, by reset strategy, its memory tiers.
#pragma once

namespace velmora {

class Router;

void register_new_game_commands(Router& router);

}  // namespace velmora
