// Each command holds the database lock from its first statement until its reply text is built.
#include "commands/chat_history.h"

#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/state.h"
#include "db/message_queries.h"
#include "db/query.h"
#include "models/chat.h"

namespace velmora {

namespace {

// Maps each role to the speaker label used in the txt export.
std::string_view transcript_label(MessageRole role) {
  switch (role) {
    case MessageRole::user:
      return "用户";
    case MessageRole::assistant:
      return "AI";
    case MessageRole::system:
      return "系统";
  }
  // Reached only for a value outside the three enumerators, which gives that transcript line an
  // empty label.
  return "";
}

Outcome get_chat_history(Call& call) {
  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  // limit and offset pass straight to get_messages_page, and the page returns as JSON text of the
  // message rows.
  auto page = db::get_messages_page(db->conn(), call.text("cardId"), call.integer("limit"), call.integer("offset"));
  if (!page) return std::unexpected(std::move(page.error()));
  return Reply::text(chat_messages_to_json(*page));
}

// The whole history is read before the format is looked at.
Outcome export_chat(Call& call) {
  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  // A limit of the largest int64 with offset 0 asks for every row of the card, so one query feeds
  // either format.
  auto history = db::get_messages_page(db->conn(), call.text("cardId"), std::numeric_limits<std::int64_t>::max(), 0);
  if (!history) return std::unexpected(std::move(history.error()));
  const std::string& format = call.text("format");
  if (format == "json") return Reply::text(chat_messages_to_pretty_json(*history));
  // Any format other than json and txt fails here, after the read, and the message names the
  // format.
  if (format != "txt") return std::unexpected(fmt::format("不支持的导出格式: {}", format));
  std::string transcript;
  for (const ChatMessage& m : *history)
    fmt::format_to(std::back_inserter(transcript), "{}: {}\n", transcript_label(m.role), m.content);
  return Reply::text(std::move(transcript));
}

Outcome edit_message(Call& call) {
  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  // Besides the new content, the row is flagged is_edited = 1; ?1 binds newContent and ?2
  // messageId.
  auto updated = db::execute(db->conn(), "UPDATE chat_messages SET content = ?1, is_edited = 1 WHERE message_id = ?2",
                             "更新消息内容失败", {call.text("newContent"), call.text("messageId")});
  return null_outcome(std::move(updated));
}

// The list is read before the lock is taken and stored as the writer normalises it.
Outcome update_message_generated_images(Call& call) {
  // Parsing before taking the lock means malformed JSON fails without waiting for it.
  auto images = generated_images_from_json(call.text("generatedImagesJson"));
  if (!images) return std::unexpected(fmt::format("解析 generatedImages JSON 失败: {}", images.error()));
  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  if (auto stored = db::set_message_generated_images(db->conn(), call.text("messageId"), *images); !stored)
    return std::unexpected(std::move(stored.error()));
  return Reply::null();
}

}  // namespace

// Each string is the command name the page calls, mapped to one handler above.
void register_chat_history_commands(Router& router) {
  router.add("get_chat_history", get_chat_history);
  router.add("export_chat", export_chat);
  router.add("edit_message", edit_message);
  router.add("update_message_generated_images", update_message_generated_images);
}

}  // namespace velmora
