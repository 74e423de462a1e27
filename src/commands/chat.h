// A turn of play: send_message, regenerate_last and stop_generation.
#pragma once

namespace velmora {

class Router;

void register_chat_commands(Router& router);

}  // namespace velmora
