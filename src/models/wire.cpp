/*
 * Thin wrappers hand each wire record to the json codecs, whose per-type tables in the header
 * choose the fields. Readers return an error text, and writers return their result directly.
 */
#include "models/wire.h"

namespace velmora {

std::expected<std::vector<ChatCompletionMessage>, std::string> chat_completion_messages_from_json(
    std::string_view text) {
  return json::read<std::vector<ChatCompletionMessage>>(text);
}

nlohmann::json chat_completion_messages_to_value(const std::vector<ChatCompletionMessage>& messages) {
  return json::to_value(messages);
}

std::expected<SseResponse, std::string> sse_response_from_json(std::string_view text) {
  return json::read<SseResponse>(text);
}

std::string chat_stream_event_to_json(const ChatStreamEvent& event) { return json::write(event); }

}  // namespace velmora
