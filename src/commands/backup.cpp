/*
 * Implements the backup commands: listing replies with the service's backup list as JSON text, and
 * restoring reads a chosen file, rewrites it as the given card and refreshes that card's index
 * row.
 */
#include "commands/backup.h"

#include <cerrno>

#include <fmt/format.h>

#include "commands/card.h"
#include "core/durable_file.h"
#include "core/router.h"
#include "core/time_source.h"
#include "models/card_records.h"
#include "models/lists.h"
#include "services/card_backups.h"
#include "services/card_files.h"
#include "services/utf8_file.h"

namespace velmora {

Outcome list_backups(std::string_view card_id) {
  auto backups = services::list_card_backups(card_id);
  if (!backups) return std::unexpected(std::move(backups.error()));
  return Reply::text(backup_infos_to_json(*backups));
}

Outcome restore_backup(DbState& db, std::string_view card_id, const std::string& backup_path) {
  // The path is the user's chosen file and is read as given; a NUL would silently cut it short.
  auto bytes = services::read_utf8_file(backup_path, "读取备份文件失败");
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // Any card-shaped JSON parses here; its own id is then overwritten, so the file's id never
  // decides which card is replaced.
  auto card = card_records_from_json<RpCard>(*bytes);
  if (!card) return std::unexpected(fmt::format("解析备份 JSON 失败: {}", card.error()));
  card->card_id = std::string(card_id);
  card->last_saved_at = current_rfc3339();
  // The card file is written before the DbState lock is taken; if the index write fails
  // afterwards, the new file stays on disk.
  if (auto written = services::write_card_file(*card); !written) return std::unexpected(std::move(written.error()));

  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  if (auto indexed = write_card_index(*guard, *card); !indexed) return std::unexpected(std::move(indexed.error()));
  return card_reply(*card);
}

void register_backup_commands(Router& router) {
  // Only restore_backup is given the shared database; listing works from the backup files alone.
  router.add("list_backups", [](Call& call) { return list_backups(call.text("cardId")); });
  router.add("restore_backup",
             [](Call& call) { return restore_backup(call.db(), call.text("cardId"), call.text("backupPath")); });
}

}  // namespace velmora
