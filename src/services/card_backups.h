// Card backups: "{data root}/备份/{cardId}_{UTC stamp}.rp-card.json", the three newest per card.
//
// A backup entry of a card is any folder entry, whatever its kind, whose name (as UTF-8 with
// invalid sequences replaced) starts with "{cardId}_" and ends with ".rp-card.json". Matching is
// by prefix alone, so a card "a" also claims the backups of a card "a_b"; the program's ids are
// UUIDs and never clash that way. Nothing here creates the folder. Thread-safe, but nothing
// guards the folder: callers commit backups under the DbState lock.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/durable_file.h"
#include "models/card.h"
#include "models/lists.h"

namespace velmora::services {

inline constexpr std::size_t kBackupsKept = 3;

// "%Y%m%d_%H%M%S" of UTC time, never local time.
std::string backup_stamp(std::int64_t unix_seconds);

// A new backup of `card` holding `pretty_text` (the text of the card file written by the same
// save), made in two halves so that a save can write its card file while the backup's bytes
// travel to the disk. stage_card_backup writes the bytes under a temporary name of their own,
// "{name}.{16 hex digits}.tmp" (concurrent saves never share one), which no listing or rotation
// counts; the stamp is read here. Errors: the data root's, "无效的卡片 ID: {}" and
// "写入备份文件失败: {}". commit_card_backup syncs the bytes, puts the backup in place and removes
// all but the kBackupsKept greatest names. Errors: "写入备份文件失败: {}" (the temporary file is
// removed) and "读取备份目录失败: {}" (the new backup stays). Dropped uncommitted, a staged backup
// removes its temporary file.
class StagedBackup {
 public:
  StagedBackup(StagedFile file, std::string card_id) : file_(std::move(file)), card_id_(std::move(card_id)) {}

 private:
  friend std::expected<void, std::string> commit_card_backup(StagedBackup backup);
  StagedFile file_;
  std::string card_id_;
};
std::expected<StagedBackup, std::string> stage_card_backup(const RpCard& card, std::string_view pretty_text);
std::expected<void, std::string> commit_card_backup(StagedBackup backup);

// The card's backup entries, greatest timestamp first. A folder that cannot be opened lists as
// empty; only the data root fails.
std::expected<std::vector<BackupInfo>, std::string> list_card_backups(std::string_view card_id);

// Removes every entry whose name starts with "{cardId}_", leftover temporary files included.
// Removal failures are ignored; only the data root fails.
std::expected<void, std::string> delete_card_backups(std::string_view card_id);

}  // namespace velmora::services
