// The chat_messages table: a card's history as ChatMessage records.
//
// Every message SELECT reads the twelve columns message_id, card_id, role, content, raw_content,
// active_character_id, input_tokens, output_tokens, cached_tokens, created_at, is_edited,
// generated_images, in that order, and maps them with read_chat_message.
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "models/chat.h"

namespace velmora::db {

extern const std::string_view kMessagesPageSql;
extern const std::string_view kLastAssistantMessageSql;

// One row of the twelve columns. role "system" and "assistant" map to themselves, any other text
// to user; a negative token count reads as 0; is_edited is true for any value but 0;
// tokenUsage is always present; generated_images NULL, or text that is not an image list, gives
// [] (silently: the rest of the message still reads).
ChatMessage read_chat_message(RowReader& r);

// The card's messages ordered by created_at (as text), oldest first, from `offset` on, at most
// `limit` of them. Both are bound as given: a negative limit means no limit, a negative offset
// acts as 0. Errors: "准备查询失败: {}", "查询对话历史失败: {}", "读取行失败: {}".
std::expected<std::vector<ChatMessage>, std::string> get_messages_page(sqlite3* conn, std::string_view card_id,
                                                                       std::int64_t limit, std::int64_t offset);

// The card's newest assistant message, or nullopt. Error: "查询最后助手消息失败: {}".
std::expected<std::optional<ChatMessage>, std::string> get_last_assistant_message(sqlite3* conn,
                                                                                  std::string_view card_id);

// Stores `message` as given (its id and time included). Absent raw content and character are
// NULL; absent tokenUsage stores 0 and 0; cached tokens NULL when absent; counts above
// 9223372036854775807 are stored as that value; an empty image list is NULL. Error:
// "插入聊天消息失败: {}".
std::expected<void, std::string> insert_chat_message(sqlite3* conn, const ChatMessage& message);

// The card's number of messages. Error: "查询消息总数失败: {}".
std::expected<std::int64_t, std::string> count_messages(sqlite3* conn, std::string_view card_id);

// Replaces the message's image list, writing "[]" (not NULL) for an empty one. An id that matches
// no row changes nothing and succeeds. Error: "更新 generated_images 失败: {}".
std::expected<void, std::string> set_message_generated_images(sqlite3* conn, std::string_view message_id,
                                                              const std::vector<GeneratedImage>& images);

}  // namespace velmora::db
