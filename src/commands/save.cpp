/*
 * Implements the four save-slot command bodies and registers them as router handlers. Each body
 * takes the DbState lock first and holds it until its result is built, so the queries and the work
 * on their rows see one state of the database. A failed lock or query passes its error text on
 * unchanged. The registered lambdas read their arguments by camelCase keys and wrap each body's
 * result with text_outcome or null_outcome.
 */
#include "commands/save.h"

#include <fmt/format.h>

#include <vector>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/state.h"
#include "db/message_queries.h"
#include "db/query.h"
#include "db/save_queries.h"
#include "models/lists.h"
#include "util/clock.h"

namespace velmora {

std::expected<std::string, std::string> save_game(DbState& db, std::string_view card_id, std::string_view slot_name,
                                                  std::string_view snapshot) {
  // The id is made before the lock is taken, so no lock time is spent on it.
  std::string id = util::new_uuid();
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  // The count and the insert run under the same lock, so no other locked call can add a message
  // between them, and the stored count matches the card at the moment of saving.
  auto count = db::count_messages(guard->conn(), card_id);
  if (!count) return std::unexpected(std::move(count.error()));
  if (auto saved = db::insert_save(guard->conn(), id, card_id, slot_name, snapshot, *count); !saved)
    return std::unexpected(std::move(saved.error()));
  return id;
}

std::expected<std::string, std::string> load_game(DbState& db, std::string_view save_id) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto row = db::get_save(guard->conn(), save_id);
  if (!row) return std::unexpected(std::move(row.error()));
  // The outer expected carries query errors, while the inner optional is empty when the query
  // succeeded but found no row; only that second case gives the "not found" text.
  if (!*row) return std::unexpected(fmt::format("存档 {} 不存在", save_id));
  return std::move((*row)->snapshot_data);
}

std::expected<std::string, std::string> list_saves(DbState& db, std::string_view card_id) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto rows = db::list_saves_of_card(guard->conn(), card_id);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<SaveListItem> items;
  items.reserve(rows->size());
  // Each row's strings are moved from because `rows` is not used again after this loop.
  for (db::SaveRow& row : *rows)
    items.push_back({std::move(row.save_id), std::move(row.slot_name), std::move(row.saved_at), row.message_count});
  return save_list_items_to_json(items);
}

std::expected<void, std::string> delete_save(DbState& db, std::string_view save_id) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  return db::execute(guard->conn(), "DELETE FROM saves WHERE save_id = ?1", "删除存档失败", {save_id});
}

void register_save_commands(Router& router) {
  router.add("save_game", [](Call& call) -> Outcome {
    return text_outcome(save_game(call.db(), call.text("cardId"), call.text("slotName"), call.text("snapshotJson")));
  });
  router.add("load_game",
             [](Call& call) -> Outcome { return text_outcome(load_game(call.db(), call.text("saveId"))); });
  router.add("list_saves",
             [](Call& call) -> Outcome { return text_outcome(list_saves(call.db(), call.text("cardId"))); });
  router.add("delete_save",
             [](Call& call) -> Outcome { return null_outcome(delete_save(call.db(), call.text("saveId"))); });
}

}  // namespace velmora
