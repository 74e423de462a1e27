/*
 * ChatMessage records are mapped to chat_messages rows and back through the query helpers. Every
 * read shares the kColumns select list and read_message, which decodes columns by position, and
 * insert_chat_message binds the record's fields in the same column order. Token counts pass
 * through signed 64-bit columns, and count_of clamps negative stored values to zero on the way
 * out.
 */
#include "db/chat_queries.h"

#include <algorithm>

#include "db/query.h"

namespace velmora::db {

namespace {

// The trailing space lets each query append its WHERE clause directly. read_message's column
// indexes 0 to 11 follow this order, so the two must change together.
constexpr std::string_view kColumns =
    "SELECT message_id, card_id, role, content, raw_content, active_character_id, input_tokens, output_tokens, "
    "cached_tokens, created_at, is_edited, generated_images FROM chat_messages ";

// Any other text, including an empty string, falls through to user.
MessageRole role_of(std::string_view text) {
  if (text == "system") return MessageRole::system;
  if (text == "assistant") return MessageRole::assistant;
  return MessageRole::user;
}

// Example: a stored -5 reads as 0, and a stored 42 reads as 42.
std::uint64_t count_of(std::int64_t stored) { return static_cast<std::uint64_t>(std::max<std::int64_t>(stored, 0)); }

ChatMessage read_message(RowReader& r) {
  ChatMessage m;
  m.message_id = r.text(0);
  m.card_id = r.text(1);
  m.role = role_of(r.text(2));
  m.content = r.text(3);
  m.raw_content = r.optional_text(4);
  m.active_character_id = r.optional_text(5);
  TokenUsage usage{count_of(r.int64(6)), count_of(r.int64(7)), std::nullopt};
  // cached_tokens stays nullopt when the column is NULL, whereas the input and output counts are
  // always filled.
  if (auto cached = r.optional_int64(8)) usage.cached_tokens = count_of(*cached);
  m.token_usage = usage;
  m.created_at = r.text(9);
  m.is_edited = r.int64(10) != 0;
  if (auto images = r.optional_text(11)) {
    // An image column that does not parse is ignored and leaves the empty list, so one bad row
    // does not fail the whole page.
    if (auto list = generated_images_from_json(*images)) m.generated_images = std::move(*list);
  }
  return m;
}

}  // namespace

std::expected<void, std::string> insert_chat_message(sqlite3* conn, const ChatMessage& m) {
  const TokenUsage usage = m.token_usage.value_or(TokenUsage{});
  const std::optional<std::string> images =
      m.generated_images.empty() ? std::nullopt : std::optional(generated_images_to_json(m.generated_images));
  auto text_or_null = [](const std::optional<std::string>& s) -> Param {
    return s ? Param(std::string_view(*s)) : Param(nullptr);
  };
  // cachedTokens is bound only when tokenUsage is present and carries a value. Otherwise NULL is
  // bound, so an absent tokenUsage stores 0, 0 and NULL.
  const Param cached = m.token_usage && usage.cached_tokens
                           ? Param(static_cast<std::int64_t>(*usage.cached_tokens))
                           : Param(nullptr);
  return execute(conn,
                 "INSERT INTO chat_messages (message_id, card_id, role, content, raw_content, active_character_id, "
                 "input_tokens, output_tokens, cached_tokens, created_at, is_edited, generated_images) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                 "插入聊天消息失败",
                 {m.message_id, m.card_id, message_role_text(m.role), m.content, text_or_null(m.raw_content),
                  text_or_null(m.active_character_id), static_cast<std::int64_t>(usage.input_tokens),
                  static_cast<std::int64_t>(usage.output_tokens), cached, m.created_at,
                  std::int64_t{m.is_edited ? 1 : 0}, text_or_null(images)});
}

std::expected<std::vector<ChatMessage>, std::string> get_messages_page(sqlite3* conn, std::string_view card_id,
                                                                       std::int64_t limit, std::int64_t offset) {
  // limit and offset are bound as integers in the statement. For example, limit 20 with offset 40
  // returns the card's third page of twenty messages.
  const std::string sql = std::string(kColumns) + "WHERE card_id = ?1 ORDER BY created_at ASC LIMIT ?2 OFFSET ?3";
  return query_list<ChatMessage>(conn, sql, "查询对话历史失败", {card_id, limit, offset}, read_message);
}

std::expected<std::optional<ChatMessage>, std::string> get_last_assistant_message(sqlite3* conn,
                                                                                  std::string_view card_id) {
  const std::string sql =
      std::string(kColumns) + "WHERE card_id = ?1 AND role = 'assistant' ORDER BY created_at DESC LIMIT 1";
  return query_optional<ChatMessage>(conn, sql, "查询最后助手消息失败", {card_id}, read_message);
}

std::expected<void, std::string> set_message_generated_images(sqlite3* conn, std::string_view message_id,
                                                              const std::vector<GeneratedImage>& images) {
  // Unlike insert_chat_message, an empty list is stored as the writer's text rather than as NULL.
  const std::string text = generated_images_to_json(images);
  return execute(conn, "UPDATE chat_messages SET generated_images = ?1 WHERE message_id = ?2",
                 "更新 generated_images 失败", {text, message_id});
}

std::expected<std::int64_t, std::string> count_messages(sqlite3* conn, std::string_view card_id) {
  return query_one<std::int64_t>(conn, "SELECT COUNT(*) FROM chat_messages WHERE card_id = ?1", "查询消息总数失败",
                                 {card_id}, [](RowReader& r) { return r.int64(0); });
}

}  // namespace velmora::db
