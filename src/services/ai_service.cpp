/*
 * Turns one chat request into a streamed reply. stream_chat_completion builds the body, posts it
 * and feeds each body item to a ChatReplyReader, whose line reader calls read_data_line or the
 * error-line check. The reader appends delta text, keeps usage counts and emits chat-stream
 * events. fail, stop and finish end it, and the call's result is then picked from the transfer's
 * end and the reader's failure.
 */
#include "services/ai_service.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/channel.h"
#include "core/state.h"
#include "services/failure_texts.h"
#include "services/model_endpoint.h"
#include "services/model_transport.h"
#include "services/stream_error.h"
#include "services/token_estimate.h"

namespace velmora::services {

namespace {

void emit(EventSink& window, const ChatStreamEvent& event) {
  window.emit(kChatStreamEvent, chat_stream_event_to_json(event));
}

}  // namespace

ChatReplyReader::ChatReplyReader(EventSink& window)
    : window_(window),
      lines_([this](std::string_view payload) { read_data_line(payload); },
             [this](std::string_view rest) {
               if (auto failure = error_line_failure(rest)) fail(std::move(*failure));
             }) {}

void ChatReplyReader::fail(std::string message) {
  // The line reader is stopped before the event goes out, so no later line can add deltas after
  // the error. The message is copied into the event before it is moved into failure_.
  lines_.stop();
  emit(window_, ChatStreamError{.message = message});
  failure_ = std::move(message);
}

void ChatReplyReader::read_data_line(std::string_view payload) {
  if (auto failure = data_line_failure(payload)) return fail(std::move(*failure));
  auto line = sse_response_from_json(payload);
  // A line the strict reader rejects is dropped whole, its usage included.
  if (!line) return;
  if (line->usage) {
    if (line->usage->prompt_tokens) reply_.input_tokens = *line->usage->prompt_tokens;
    if (line->usage->completion_tokens) reply_.output_tokens = *line->usage->completion_tokens;
  }
  for (SseChoice& choice : line->choices) {
    // A choice without a delta, without content or with empty content emits nothing.
    if (!choice.delta || !choice.delta->content || choice.delta->content->empty()) continue;
    reply_.full_text += *choice.delta->content;
    emit(window_, ChatStreamDelta{.content = std::move(*choice.delta->content)});
  }
}

StreamOutcome ChatReplyReader::end() {
  emit(window_, ChatStreamDone{.full_content = reply_.full_text,
                               .input_tokens = reply_.input_tokens,
                               .output_tokens = reply_.output_tokens});
  // The reply is moved out, so only one of stop or finish may run per reader.
  return std::move(reply_);
}

StreamOutcome ChatReplyReader::stop() {
  lines_.stop();
  return end();
}

StreamOutcome ChatReplyReader::finish(std::uint64_t prompt_bytes) {
  lines_.finish();
  // A count still 0, whether never reported or reported as 0, falls back to an estimate: input
  // from the prompt's content bytes, output from the reply text's bytes.
  if (reply_.input_tokens == 0) reply_.input_tokens = estimate_tokens(prompt_bytes);
  if (reply_.output_tokens == 0) reply_.output_tokens = estimate_tokens(reply_.full_text.size());
  return end();
}

std::string chat_request_body(std::span<const ChatCompletionMessage> messages, std::string_view model_name) {
  // nlohmann's default object keeps keys in a std::map: byte order at every level.
  nlohmann::json body = nlohmann::json::object();
  nlohmann::json& list = body["messages"] = nlohmann::json::array();
  for (const ChatCompletionMessage& m : messages) list.push_back({{"content", m.content}, {"role", m.role}});
  body["model"] = model_name;
  body["stream"] = true;
  body["stream_options"] = {{"include_usage", true}};
  // Compact output; invalid UTF-8 in content or the model name is replaced with U+FFFD instead of
  // throwing.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::uint64_t prompt_content_bytes(std::span<const ChatCompletionMessage> messages) {
  std::uint64_t total = 0;
  for (const ChatCompletionMessage& m : messages) total += m.content.size();
  return total;
}

std::expected<StreamOutcome, std::string> stream_chat_completion(EventSink& window,
                                                                 std::span<const ChatCompletionMessage> messages,
                                                                 const ModelSettings& settings,
                                                                 const GenerationFlag& gen) {
  // Cleared before anything else, so a stop left over from an earlier reply cannot end this one.
  gen.clear();
  const std::string body = chat_request_body(messages, settings.model_name);
  const std::string url = build_chat_completions_url(settings.base_url);

  ChatReplyReader reply(window);
  TransferHooks hooks;
  // A failed status switches to whole-body reading, so the error body never reaches the reader.
  hooks.on_head = [](const ResponseHead& head) { return head.success() ? BodyMode::kStream : BodyMode::kWhole; };
  hooks.on_item = [&reply](std::string_view item) {
    reply.feed(item);
    // Returning false once the reader has failed ends the transfer at that line.
    return !reply.failure();
  };
  hooks.stop_requested = [&gen] { return gen.stop_requested(); };
  TransferResult result = post_model_request(ModelRequest{url, settings.api_key, body}, hooks);

  if (result.end == TransferEnd::kNoResponse) return std::unexpected(fmt::format(texts::kNetworkFailed, result.error));
  if (!result.head.success()) {
    std::string message = failed_status_message(result, texts::kRequestFailed);
    emit(window, ChatStreamError{.message = message});
    return std::unexpected(std::move(message));
  }
  // This is checked before the stop and break cases: once an in-stream error has failed the reply,
  // its message is the result whatever the transfer end.
  if (reply.failure()) return std::unexpected(*reply.failure());
  if (result.end == TransferEnd::kStopped) return reply.stop();
  if (result.end == TransferEnd::kBroken) return std::unexpected(fmt::format(texts::kStreamBroken, result.error));
  return reply.finish(prompt_content_bytes(messages));
}

}  // namespace velmora::services
