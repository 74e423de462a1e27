// A card's chat history: get_chat_history, export_chat, edit_message and
// update_message_generated_images.
#pragma once

namespace velmora {

class Router;

void register_chat_history_commands(Router& router);

}  // namespace velmora
