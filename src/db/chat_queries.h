// The chat_messages table: a card's stored messages, read back as ChatMessage records.
//
// Rows map as follows: a role other than 'system' or 'assistant' reads as user; `tokenUsage` is
// always present, a negative stored count reading as 0 (the record's counts are unsigned, the
// columns signed); `generatedImages` is the column read as an image list, the empty list when it
// is NULL or does not read.
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "models/chat.h"

namespace velmora::db {

// Stores `message`: NULL for an absent rawContent, activeCharacterId or cachedTokens, 0 and 0 for
// an absent tokenUsage, NULL for an empty image list. Counts are bound as signed 64-bit values,
// so a signed count carried through the unsigned record is stored as it was. A card without a
// `cards` row is refused.
// Error: "插入聊天消息失败: {}".
std::expected<void, std::string> insert_chat_message(sqlite3* conn, const ChatMessage& message);

// The card's messages oldest first, `limit` and `offset` bound as given (negative LIMIT: no bound;
// negative OFFSET: 0). Errors: "准备查询失败: {}", "查询对话历史失败: {}", "读取行失败: {}".
std::expected<std::vector<ChatMessage>, std::string> get_messages_page(sqlite3* conn, std::string_view card_id,
                                                                       std::int64_t limit, std::int64_t offset);

// The card's newest assistant message, or nullopt. Error: "查询最后助手消息失败: {}".
std::expected<std::optional<ChatMessage>, std::string> get_last_assistant_message(sqlite3* conn,
                                                                                  std::string_view card_id);

// Replaces the message's image list with the list writer's text ("[]" when empty); an unknown id
// changes nothing. Error: "更新 generated_images 失败: {}".
std::expected<void, std::string> set_message_generated_images(sqlite3* conn, std::string_view message_id,
                                                              const std::vector<GeneratedImage>& images);

// The number of the card's messages. Error: "查询消息总数失败: {}".
std::expected<std::int64_t, std::string> count_messages(sqlite3* conn, std::string_view card_id);

}  // namespace velmora::db
