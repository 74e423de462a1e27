/*
 * Maps chat_messages rows to ChatMessage records and back. The SELECTs and the INSERT splice in
 * one twelve-column list, so read_chat_message's indexes 0 to 11 and the insert's ?1 to ?12 both
 * follow that single order, and reordering the list shifts both. Reads go through query_list or
 * query_optional, which check the RowReader's first error once a row is built. Writes go through
 * execute, with absent optional values bound as NULL.
 */
#include "db/message_queries.h"

namespace velmora::db {

#define VELMORA_MESSAGE_COLUMNS                                                                         \
  "message_id, card_id, role, content, raw_content, active_character_id, input_tokens, output_tokens, " \
  "cached_tokens, created_at, is_edited, generated_images"

// Rows with equal created_at texts come back in no fixed order, so consecutive pages can overlap
// or skip such rows.
const std::string_view kMessagesPageSql = "SELECT " VELMORA_MESSAGE_COLUMNS
                                          " FROM chat_messages WHERE card_id = ?1 ORDER BY created_at ASC LIMIT ?2 "
                                          "OFFSET ?3";
const std::string_view kLastAssistantMessageSql =
    "SELECT " VELMORA_MESSAGE_COLUMNS
    " FROM chat_messages WHERE card_id = ?1 AND role = 'assistant' ORDER BY created_at DESC LIMIT 1";

namespace {

// The schema's CHECK admits only user, assistant and system, so the fallback normally sees only
// "user"; a failed read leaves the text empty, which also lands here.
MessageRole role_of(std::string_view text) {
  if (text == "system") return MessageRole::system;
  if (text == "assistant") return MessageRole::assistant;
  return MessageRole::user;
}

// Token counts are unsigned in the record and signed in the table. A stored reply's counts are the
// provider's signed values carried through the record, so writing casts back (two's complement)
// and a negative count is stored as received; reading shows it as 0.
std::uint64_t count_from_column(std::int64_t v) { return v < 0 ? 0 : static_cast<std::uint64_t>(v); }
std::int64_t count_to_column(std::uint64_t v) { return static_cast<std::int64_t>(v); }

// A NULL column and unparsable JSON both give an empty list; the parse failure is dropped and
// never reaches the RowReader.
std::vector<GeneratedImage> images_from_column(const std::optional<std::string>& text) {
  if (!text) return {};
  auto images = generated_images_from_json(*text);
  return images ? std::move(*images) : std::vector<GeneratedImage>();
}

}  // namespace

// Nothing is checked here: a failing column yields an empty value and its cause stays in `r`,
// which read_row inspects after this returns.
ChatMessage read_chat_message(RowReader& r) {
  ChatMessage m;
  m.message_id = r.text(0);
  m.card_id = r.text(1);
  m.role = role_of(r.text(2));
  m.content = r.text(3);
  m.raw_content = r.optional_text(4);
  m.active_character_id = r.optional_text(5);
  TokenUsage usage;
  usage.input_tokens = count_from_column(r.int64(6));
  usage.output_tokens = count_from_column(r.int64(7));
  // NULL leaves cached_tokens absent, so a stored 0 and a missing value stay distinct.
  if (auto cached = r.optional_int64(8)) usage.cached_tokens = count_from_column(*cached);
  m.token_usage = usage;
  m.created_at = r.text(9);
  // is_edited must fit in i32; a larger integer is a read error, not true.
  m.is_edited = r.int32(10) != 0;
  m.generated_images = images_from_column(r.optional_text(11));
  return m;
}

std::expected<std::vector<ChatMessage>, std::string> get_messages_page(sqlite3* conn, std::string_view card_id,
                                                                       std::int64_t limit, std::int64_t offset) {
  return query_list<ChatMessage>(conn, kMessagesPageSql, "查询对话历史失败", {card_id, limit, offset},
                                 read_chat_message);
}

std::expected<std::optional<ChatMessage>, std::string> get_last_assistant_message(sqlite3* conn,
                                                                                  std::string_view card_id) {
  return query_optional<ChatMessage>(conn, kLastAssistantMessageSql, "查询最后助手消息失败", {card_id},
                                     read_chat_message);
}

std::expected<void, std::string> insert_chat_message(sqlite3* conn, const ChatMessage& m) {
  auto text_or_null = [](const std::optional<std::string>& v) -> Param {
    if (v) return std::string_view(*v);
    return nullptr;
  };
  // Used when the message carries no token usage, so the binds below read one object either way.
  const TokenUsage none;
  const TokenUsage& usage = m.token_usage ? *m.token_usage : none;
  Param cached = nullptr;
  if (usage.cached_tokens) cached = count_to_column(*usage.cached_tokens);
  // Declared outside the call so the JSON text outlives the string_view that text_or_null makes of
  // it.
  std::optional<std::string> images;
  // An empty list stays NULL here, while set_message_generated_images writes the JSON of an empty
  // list; both read back as an empty list.
  if (!m.generated_images.empty()) images = generated_images_to_json(m.generated_images);
  return execute(
      conn,
      "INSERT INTO chat_messages (" VELMORA_MESSAGE_COLUMNS
      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
      "插入聊天消息失败",
      {m.message_id, m.card_id, message_role_text(m.role), m.content, text_or_null(m.raw_content),
       text_or_null(m.active_character_id), count_to_column(usage.input_tokens), count_to_column(usage.output_tokens),
       cached, m.created_at, std::int64_t{m.is_edited ? 1 : 0}, text_or_null(images)});
}

std::expected<std::int64_t, std::string> count_messages(sqlite3* conn, std::string_view card_id) {
  // COUNT(*) yields one row even for an unknown card, giving 0.
  return query_one<std::int64_t>(conn, "SELECT COUNT(*) FROM chat_messages WHERE card_id = ?1", "查询消息总数失败",
                                 {card_id}, [](RowReader& r) { return r.int64(0); });
}

std::expected<void, std::string> set_message_generated_images(sqlite3* conn, std::string_view message_id,
                                                              const std::vector<GeneratedImage>& images) {
  // The writer cannot fail (ill-formed UTF-8 is written as U+FFFD), so there is no
  // serialisation error to report.
  std::string json = generated_images_to_json(images);
  return execute(conn, "UPDATE chat_messages SET generated_images = ?1 WHERE message_id = ?2",
                 "更新 generated_images 失败", {json, message_id});
}

}  // namespace velmora::db
