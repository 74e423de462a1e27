/*
 * Forwards message, image and role handling to the shared json codec, so key names, the three role
 * spellings and the optional and defaulted image keys all come from the tables declared in the
 * header.
 */
#include "models/chat.h"

namespace velmora {

std::string_view message_role_text(MessageRole role) { return json::Codec<MessageRole>::text(role); }

std::string chat_messages_to_json(const std::vector<ChatMessage>& messages) { return json::write(messages); }

std::string chat_messages_to_pretty_json(const std::vector<ChatMessage>& messages) {
  return json::write_pretty(messages);
}

std::string generated_images_to_json(const std::vector<GeneratedImage>& images) { return json::write(images); }

std::expected<std::vector<GeneratedImage>, std::string> generated_images_from_json(std::string_view text) {
  return json::read<std::vector<GeneratedImage>>(text);
}

}  // namespace velmora
