// A turn streams the reply with the database lock released, then stores it under the lock. The
// player's time is taken after the reply ended and the reply's after the player's row was
// written, so the two sort in that order.
#include "commands/chat.h"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "core/router.h"
#include "core/state.h"
#include "db/message_queries.h"
#include "db/query.h"
#include "db/save_queries.h"
#include "db/transaction.h"
#include "models/chat.h"
#include "models/wire.h"
#include "services/ai_service.h"
#include "services/model_transport.h"
#include "util/clock.h"

namespace velmora {

namespace {

using services::StreamOutcome;

std::expected<std::vector<ChatCompletionMessage>, std::string> read_messages(const std::string& text) {
  auto messages = chat_completion_messages_from_json(text);
  if (!messages) return std::unexpected(fmt::format("解析消息 JSON 失败: {}", messages.error()));
  return messages;
}

std::expected<StreamOutcome, std::string> stream_reply(Call& call, const std::vector<ChatCompletionMessage>& messages) {
  const services::ModelSettings settings{call.text("apiKey"), call.text("apiBaseUrl"), call.text("modelName")};
  return services::stream_chat_completion(call.window(), messages, settings, call.gen());
}

// The last element whose role is exactly "user", searching from the end.
const ChatCompletionMessage* last_player_message(const std::vector<ChatCompletionMessage>& messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it)
    if (it->role == "user") return &*it;
  return nullptr;
}

ChatMessage new_row(std::string card_id, MessageRole role, std::string content) {
  ChatMessage row;
  row.message_id = util::new_uuid();
  row.card_id = std::move(card_id);
  row.role = role;
  row.content = std::move(content);
  row.created_at = util::now_rfc3339();
  return row;
}

std::expected<void, std::string> store_player_message(Call& call, const std::string& content) {
  const ChatMessage row = new_row(call.text("cardId"), MessageRole::user, content);
  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  return db::insert_chat_message(db->conn(), row);
}

// Stores the reply row and its token row. With `replaced`, the old reply is deleted in the same
// transaction, so it stays unless the new one is stored. The signed counts pass through the
// record's unsigned fields unchanged (see insert_chat_message).
Outcome store_reply(Call& call, StreamOutcome reply, const std::optional<std::string>& replaced) {
  const std::string& card_id = call.text("cardId");
  ChatMessage row = new_row(card_id, MessageRole::assistant, std::move(reply.full_text));
  row.token_usage = TokenUsage{static_cast<std::uint64_t>(reply.input_tokens),
                               static_cast<std::uint64_t>(reply.output_tokens), std::nullopt};

  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  sqlite3* conn = db->conn();
  std::optional<db::Transaction> tx;
  if (replaced) {
    auto begun = db::Transaction::begin(conn);
    if (!begun) return std::unexpected(db::failure("删除消息失败", begun.error()));
    tx.emplace(std::move(*begun));
    if (auto deleted =
            db::execute(conn, "DELETE FROM chat_messages WHERE message_id = ?1", "删除消息失败", {*replaced});
        !deleted)
      return std::unexpected(std::move(deleted.error()));
  }
  if (auto stored = db::insert_chat_message(conn, row); !stored) return std::unexpected(std::move(stored.error()));
  if (auto counted = db::insert_token_usage(conn, card_id, row.message_id, call.text("modelName"), reply.input_tokens,
                                            reply.output_tokens);
      !counted)
    return std::unexpected(std::move(counted.error()));
  if (tx) {
    if (auto committed = tx->commit(); !committed)
      return std::unexpected(db::failure("插入聊天消息失败", committed.error()));
  }
  return Reply::text(std::move(row.content));
}

Outcome send_message(Call& call) {
  auto messages = read_messages(call.text("messagesJson"));
  if (!messages) return std::unexpected(std::move(messages.error()));
  auto reply = stream_reply(call, *messages);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (const ChatCompletionMessage* player = last_player_message(*messages)) {
    if (auto stored = store_player_message(call, player->content); !stored)
      return std::unexpected(std::move(stored.error()));
  }
  return store_reply(call, std::move(*reply), std::nullopt);
}

// The newest reply is looked up first and deleted only when the new one is stored.
Outcome regenerate_last(Call& call) {
  std::optional<std::string> replaced;
  {
    auto db = call.db().lock();
    if (!db) return std::unexpected(std::move(db.error()));
    auto last = db::get_last_assistant_message(db->conn(), call.text("cardId"));
    if (!last) return std::unexpected(std::move(last.error()));
    if (*last) replaced = std::move((*last)->message_id);
  }
  auto messages = read_messages(call.text("messagesJson"));
  if (!messages) return std::unexpected(std::move(messages.error()));
  auto reply = stream_reply(call, *messages);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return store_reply(call, std::move(*reply), replaced);
}

}  // namespace

void register_chat_commands(Router& router) {
  services::init_model_transport();
  router.add("send_message", send_message);
  router.add("regenerate_last", regenerate_last);
  router.add("stop_generation", [](Call& call) -> Outcome {
    call.gen().request_stop();
    return Reply::null();
  });
}

}  // namespace velmora
