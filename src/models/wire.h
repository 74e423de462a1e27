// The chat-completions wire records and the "chat-stream" event payload.
//
// ChatCompletionMessage lists are read from the page's `messagesJson` and written into request
// bodies as untyped arrays (each element with exactly `content` and `role`). One stream line
// ("data: " removed) reads as an SseResponse; an absent `choices` reads as [] so that a usage-only
// line keeps its counts, while `"choices": null` fails. ChatStreamEvent is written only, compact,
// its `type` first. Readers report "{message} at line L column C". Pure functions; safe to call
// from any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/codecs_extra.h"

namespace velmora {

struct ChatCompletionMessage {
  std::string role;  // any text, passed on unchanged
  std::string content;
  bool operator==(const ChatCompletionMessage&) const = default;
};

struct SseDelta {
  std::optional<std::string> content;
  bool operator==(const SseDelta&) const = default;
};

struct SseChoice {
  std::optional<SseDelta> delta;
  std::optional<std::string> finish_reason;
  bool operator==(const SseChoice&) const = default;
};

struct SseUsage {
  std::optional<std::int64_t> prompt_tokens;
  std::optional<std::int64_t> completion_tokens;
  bool operator==(const SseUsage&) const = default;
};

struct SseResponse {
  std::vector<SseChoice> choices;
  std::optional<SseUsage> usage;
  bool operator==(const SseResponse&) const = default;
};

// The three event kinds; `type` is a fixed tag written first.
struct ChatStreamDelta {
  json::Const<"delta"> type;
  std::string content;
};
struct ChatStreamDone {
  json::Const<"done"> type;
  std::string full_content;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
};
struct ChatStreamError {
  json::Const<"error"> type;
  std::string message;
};
using ChatStreamEvent = std::variant<ChatStreamDelta, ChatStreamDone, ChatStreamError>;

// One JSON array of message objects.
std::expected<std::vector<ChatCompletionMessage>, std::string> chat_completion_messages_from_json(
    std::string_view text);
// The request body's "messages": an array of objects holding only `content` and `role`.
nlohmann::json chat_completion_messages_to_value(const std::vector<ChatCompletionMessage>& messages);

// The JSON text after "data: " on one stream line.
std::expected<SseResponse, std::string> sse_response_from_json(std::string_view text);

// The compact payload of one "chat-stream" event.
std::string chat_stream_event_to_json(const ChatStreamEvent& event);

}  // namespace velmora

namespace velmora::json {

template <>
inline constexpr auto table<ChatCompletionMessage> =
    ObjectRecord{"ChatCompletionMessage", required("role", &ChatCompletionMessage::role),
                 required("content", &ChatCompletionMessage::content)};

template <>
inline constexpr auto table<SseDelta> = ObjectRecord{"SseDelta", optional("content", &SseDelta::content)};

template <>
inline constexpr auto table<SseChoice> = ObjectRecord{"SseChoice", optional("delta", &SseChoice::delta),
                                                      optional("finish_reason", &SseChoice::finish_reason)};

template <>
inline constexpr auto table<SseUsage> = ObjectRecord{"SseUsage", optional("prompt_tokens", &SseUsage::prompt_tokens),
                                                     optional("completion_tokens", &SseUsage::completion_tokens)};

template <>
inline constexpr auto table<SseResponse> =
    ObjectRecord{"SseResponse", defaulted("choices", &SseResponse::choices), optional("usage", &SseResponse::usage)};

template <>
inline constexpr auto table<ChatStreamDelta> = ObjectRecord{"ChatStreamDelta", required("type", &ChatStreamDelta::type),
                                                            required("content", &ChatStreamDelta::content)};

template <>
inline constexpr auto table<ChatStreamDone> = ObjectRecord{
    "ChatStreamDone", required("type", &ChatStreamDone::type), required("full_content", &ChatStreamDone::full_content),
    required("input_tokens", &ChatStreamDone::input_tokens), required("output_tokens", &ChatStreamDone::output_tokens)};

template <>
inline constexpr auto table<ChatStreamError> = ObjectRecord{"ChatStreamError", required("type", &ChatStreamError::type),
                                                            required("message", &ChatStreamError::message)};

}  // namespace velmora::json
