#include "commands/card.h"

#include <atomic>

#include <fmt/format.h>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/time_source.h"
#include "db/card_index.h"
#include "db/query.h"
#include "models/card_records.h"
#include "models/lists.h"
#include "services/card_backups.h"
#include "services/card_files.h"
#include "util/clock.h"

namespace velmora {

std::expected<void, std::string> write_card_index(const DbState::Guard& guard, const RpCard& card) {
  return db::upsert_card_index(guard.conn(), card.card_id, card.card_name, card.created_at, card.last_saved_at,
                               static_cast<std::uint32_t>(card.characters.size()));
}

Reply card_reply(const RpCard& card) { return Reply::text(card_records_to_json(card)); }

namespace {

// Writes the file of a card that is new under its id, then its index row; replies with the card.
Outcome add_card(DbState& db, const RpCard& card) {
  if (auto written = services::write_card_file(card); !written) return std::unexpected(std::move(written.error()));
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  if (auto indexed = write_card_index(*guard, card); !indexed) return std::unexpected(std::move(indexed.error()));
  return card_reply(card);
}

}  // namespace

Outcome create_card(DbState& db, std::string name) { return add_card(db, services::new_rp_card(std::move(name))); }

Outcome load_card(std::string_view card_id) {
  auto card = services::read_card_file(card_id);
  if (!card) return std::unexpected(std::move(card.error()));
  return card_reply(*card);
}

Outcome save_card(DbState& db, std::string_view card_json) {
  auto card = card_records_from_json<RpCard>(card_json);
  if (!card) return std::unexpected(fmt::format("解析卡片 JSON 失败: {}", card.error()));
  card->last_saved_at = current_rfc3339();
  const std::string text = card_to_pretty_json(*card);
  // The backup's bytes travel to the disk while the card file is written and synced; the backup
  // is put in place only after the index update.
  auto backup = services::stage_card_backup(*card, text);
  auto path = services::write_card_text(*card, text);
  if (!path) return std::unexpected(std::move(path.error()));

  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  if (auto indexed = write_card_index(*guard, *card); !indexed) return std::unexpected(std::move(indexed.error()));
  if (!backup) return std::unexpected(std::move(backup.error()));
  if (auto backed_up = services::commit_card_backup(std::move(*backup)); !backed_up)
    return std::unexpected(std::move(backed_up.error()));
  return Reply::text(std::move(*path));
}

Outcome clone_card(DbState& db, std::string_view card_id) {
  auto card = services::read_card_file(card_id);
  if (!card) return std::unexpected(std::move(card.error()));
  std::string now = current_rfc3339();
  card->card_id = util::new_uuid();
  card->card_name = fmt::format("{} - 副本", card->card_name);
  card->created_at = now;
  card->last_saved_at = std::move(now);
  card->recent_dialogue_summary.clear();
  return add_card(db, *card);
}

Outcome delete_card(DbState& db, std::string_view card_id) {
  if (auto removed = services::delete_card_file(card_id); !removed) return std::unexpected(std::move(removed.error()));
  if (auto removed = services::delete_card_backups(card_id); !removed)
    return std::unexpected(std::move(removed.error()));

  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  // The row's chat messages, memories, saves and token rows go with it (ON DELETE CASCADE; the
  // connection enables foreign keys).
  return null_outcome(
      db::execute(guard->conn(), "DELETE FROM cards WHERE card_id = ?1", "删除卡片元数据失败", {card_id}));
}

Outcome list_cards(DbState& db) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  // Rows go straight from the statement into the reply; one item's buffers serve every row. The
  // reply is sized like the last one, so a long list is not copied again as it grows.
  static std::atomic<std::size_t> last_reply_size{64 * 1024};
  json::ArrayWriter<CardListItem> out(last_reply_size.load(std::memory_order_relaxed) * 9 / 8);
  CardListItem item;
  auto listed = db::each_card_index(guard->conn(), [&](const db::CardIndexView& row) {
    item.card_id.assign(row.card_id);
    item.card_name.assign(row.card_name);
    item.last_saved_at.assign(row.last_saved_at);
    item.character_count = row.character_count;
    out.add(item);
  });
  if (!listed) return std::unexpected(std::move(listed.error()));
  std::string reply = std::move(out).take();
  last_reply_size.store(reply.size(), std::memory_order_relaxed);
  return Reply::list(std::move(reply));
}

void register_card_commands(Router& router) {
  router.add("create_card", [](Call& call) { return create_card(call.db(), call.take_text("name")); });
  router.add("load_card", [](Call& call) { return load_card(call.text("cardId")); });
  router.add("save_card", [](Call& call) { return save_card(call.db(), call.text("cardJson")); });
  router.add("clone_card", [](Call& call) { return clone_card(call.db(), call.text("cardId")); });
  router.add("delete_card", [](Call& call) { return delete_card(call.db(), call.text("cardId")); });
  router.add("list_cards", [](Call& call) { return list_cards(call.db()); });
}

}  // namespace velmora
