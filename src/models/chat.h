// A stored chat message as the history reply and the chat export carry it, with its role, token
// counts and generated images.
//
// ChatMessage and TokenUsage are written only (compact for the history reply, pretty for the
// export). GeneratedImage lists are also read: from the page's argument and from the
// `generated_images` column; every image key is optional, an undeclared key is dropped. Readers
// report "{message} at line L column C". Pure functions; safe to call from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codecs_extra.h"

namespace velmora {

enum class MessageRole { user, assistant, system };

struct TokenUsage {
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  std::optional<std::uint64_t> cached_tokens;
  bool operator==(const TokenUsage&) const = default;
};

struct GeneratedImage {
  std::string image_id;
  std::string prompt;
  std::string provider;
  std::string size;
  std::optional<std::string> asset_path;  // relative to the data root
  std::string created_at;
  std::optional<std::string> metadata;  // the page's own text
  bool operator==(const GeneratedImage&) const = default;
};

struct ChatMessage {
  std::string message_id;
  std::string card_id;
  MessageRole role = MessageRole::user;
  std::string content;
  std::optional<std::string> raw_content;
  std::optional<std::string> active_character_id;
  std::optional<TokenUsage> token_usage;
  std::vector<GeneratedImage> generated_images;
  std::string created_at;
  bool is_edited = false;
  bool operator==(const ChatMessage&) const = default;
};

// "user", "assistant" or "system".
std::string_view message_role_text(MessageRole role);

// The history reply: a compact JSON array.
std::string chat_messages_to_json(const std::vector<ChatMessage>& messages);
// The "json" chat export: two-space indent, "[]" when empty.
std::string chat_messages_to_pretty_json(const std::vector<ChatMessage>& messages);

// The `generated_images` column and the page's image lists: a compact JSON array.
std::string generated_images_to_json(const std::vector<GeneratedImage>& images);
// One JSON array of image objects; one bad element fails the list.
std::expected<std::vector<GeneratedImage>, std::string> generated_images_from_json(std::string_view text);

}  // namespace velmora

namespace velmora::json {

template <>
inline constexpr std::array<std::string_view, 3> enum_texts<MessageRole> = {"user", "assistant", "system"};

template <>
inline constexpr auto table<TokenUsage> = ObjectRecord{"TokenUsage", required("inputTokens", &TokenUsage::input_tokens),
                                                       required("outputTokens", &TokenUsage::output_tokens),
                                                       optional("cachedTokens", &TokenUsage::cached_tokens)};

template <>
inline constexpr auto table<GeneratedImage> = ObjectRecord{"GeneratedImage",
                                                           defaulted("imageId", &GeneratedImage::image_id),
                                                           defaulted("prompt", &GeneratedImage::prompt),
                                                           defaulted("provider", &GeneratedImage::provider),
                                                           defaulted("size", &GeneratedImage::size),
                                                           optional("assetPath", &GeneratedImage::asset_path),
                                                           defaulted("createdAt", &GeneratedImage::created_at),
                                                           optional("metadata", &GeneratedImage::metadata)};

template <>
inline constexpr auto table<ChatMessage> =
    ObjectRecord{"ChatMessage",
                 required("messageId", &ChatMessage::message_id),
                 required("cardId", &ChatMessage::card_id),
                 required("role", &ChatMessage::role),
                 required("content", &ChatMessage::content),
                 optional("rawContent", &ChatMessage::raw_content),
                 optional("activeCharacterId", &ChatMessage::active_character_id),
                 optional("tokenUsage", &ChatMessage::token_usage),
                 required("generatedImages", &ChatMessage::generated_images),
                 required("createdAt", &ChatMessage::created_at),
                 required("isEdited", &ChatMessage::is_edited)};

}  // namespace velmora::json
