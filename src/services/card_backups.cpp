/*
 * Stores, rotates, lists and deletes card backups in the "备份" folder under the data root. Each
 * operation resolves the folder afresh and lists it through list_folder. Each entry keeps its raw
 * name for unlinking and a valid-UTF-8 copy for matching and sorting. A backup is made in two
 * steps: stage_card_backup writes the bytes under a temporary name, and commit_card_backup puts
 * them in place and then calls rotate. Rotation keeps only the kBackupsKept greatest names for the
 * card. Since the stamp is fixed-width digits, greatest means newest.
 */
#include "services/card_backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "core/data_root.h"
#include "core/deferred_close.h"
#include "core/durable_file.h"
#include "core/leftovers.h"
#include "core/time_source.h"
#include "services/card_files.h"
#include "util/fs.h"
#include "util/system_error.h"
#include "util/utf8.h"

namespace velmora::services {
namespace {

constexpr std::string_view kFolder = "备份";

struct Entry {
  // Names that are not valid UTF-8 still unlink correctly through this field.
  std::string raw;   // the name as the folder holds it; used to remove the entry
  std::string name;  // raw as UTF-8 with invalid sequences replaced; used to match and sort
};

std::expected<std::string, std::string> backup_folder() {
  auto root = data_root_dir();
  if (!root) return std::unexpected(root.error());
  return util::join_path(*root, kFolder);
}

// Every entry of `folder` (list_folder_names), in the folder's own order.
std::expected<std::vector<Entry>, int> list_folder(const std::string& folder) {
  auto names = util::list_folder_names(folder);
  if (!names) return std::unexpected(names.error());
  std::vector<Entry> out;
  out.reserve(names->size());
  for (std::string& raw : *names) {
    std::string name = util::to_valid_utf8(raw);
    out.push_back(Entry{std::move(raw), std::move(name)});
  }
  return out;
}

// The size check keeps the timestamp slice in list_card_backups from underflowing. A name that is
// exactly prefix plus suffix matches with an empty timestamp.
bool is_backup_of(const Entry& e, std::string_view prefix) {
  return e.name.starts_with(prefix) && e.name.ends_with(kCardFileSuffix) &&
         e.name.size() >= prefix.size() + kCardFileSuffix.size();
}

std::vector<Entry> backups_of(std::vector<Entry> entries, std::string_view prefix) {
  std::erase_if(entries, [&](const Entry& e) { return !is_backup_of(e, prefix); });
  return entries;
}

// The trailing "_" keeps card "ab" from claiming "abc_..." entries, though card "a" still matches
// "a_b_...".
std::string prefix_of(std::string_view card_id) { return fmt::format("{}_", card_id); }

// Keeps the kBackupsKept greatest names of the card's entries and unlinks the rest; a folder
// entry cannot be unlinked and stays.
std::expected<void, std::string> rotate(std::string_view card_id) {
  auto folder = backup_folder();
  if (!folder) return std::unexpected(folder.error());
  auto entries = list_folder(*folder);
  if (!entries) return std::unexpected(fmt::format("读取备份目录失败: {}", util::system_error_text(entries.error())));
  auto mine = backups_of(std::move(*entries), prefix_of(card_id));
  // Descending name order puts the newest first. With five backups, indexes 3 and 4, the two
  // oldest, are unlinked.
  std::stable_sort(mine.begin(), mine.end(), [](const Entry& a, const Entry& b) { return a.name > b.name; });
  for (std::size_t i = kBackupsKept; i < mine.size(); ++i) {
    const std::string path = util::join_path(*folder, mine[i].raw);
    const int held = hold_inode(path.c_str());  // the backup's blocks are freed off this path
    ::unlink(path.c_str());
    close_in_background(held);
  }
  return {};
}

}  // namespace

std::string backup_stamp(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  return fmt::format("{:%Y%m%d_%H%M%S}", tm);
}

std::expected<StagedBackup, std::string> stage_card_backup(const RpCard& card, std::string_view pretty_text) {
  auto folder = backup_folder();
  if (!folder) return std::unexpected(folder.error());
  // The id is checked before it is placed in a path.
  if (auto ok = check_card_id(card.card_id); !ok) return std::unexpected(ok.error());
  std::string path = util::join_path(
      *folder, fmt::format("{}_{}{}", card.card_id, backup_stamp(current_instant().seconds), kCardFileSuffix));
  // "{name}.{hex}.tmp" starts with the card's prefix, so deleting the card's backups takes a
  // leftover along, and does not end with the suffix, so no listing or rotation counts it.
  const std::string temp_prefix = path;
  auto staged = StagedFile::create_exclusive(std::move(path), temp_prefix, pretty_text);
  if (!staged)
    return std::unexpected(fmt::format("写入备份文件失败: {}", util::system_error_text(staged.error().errnum)));
  return StagedBackup(std::move(*staged), card.card_id);
}

std::expected<void, std::string> commit_card_backup(StagedBackup backup) {
  if (auto done = backup.file_.commit(); !done)
    return std::unexpected(fmt::format("写入备份文件失败: {}", util::system_error_text(done.error().errnum)));
  // By this point the new backup is already in place, so a rotation error leaves it stored.
  return rotate(backup.card_id_);
}

std::expected<std::vector<BackupInfo>, std::string> list_card_backups(std::string_view card_id) {
  auto folder = backup_folder();
  if (!folder) return std::unexpected(folder.error());
  std::vector<BackupInfo> out;
  auto entries = list_folder(*folder);
  // A folder that cannot be read, including one that was never created, yields an empty list and
  // not an error.
  if (!entries) return out;
  std::string prefix = prefix_of(card_id);
  for (Entry& e : backups_of(std::move(*entries), prefix)) {
    std::string path = util::join_path(*folder, e.raw);
    struct stat st {};
    // lstat does not follow a link, so a symlink entry reports its own size.
    if (::lstat(path.c_str(), &st) != 0) continue;  // vanished since the listing
    BackupInfo info;
    info.file_path = util::to_valid_utf8(path);
    info.card_id = std::string(card_id);
    // Strips "{cardId}_" and ".rp-card.json" from the name, leaving the stamp that
    // stage_card_backup wrote.
    info.timestamp = e.name.substr(prefix.size(), e.name.size() - prefix.size() - kCardFileSuffix.size());
    info.file_size = static_cast<std::uint64_t>(st.st_size);
    out.push_back(std::move(info));
  }
  // Stable sort, so entries with equal timestamps keep the folder's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const BackupInfo& a, const BackupInfo& b) { return a.timestamp > b.timestamp; });
  return out;
}

std::expected<void, std::string> delete_card_backups(std::string_view card_id) {
  auto folder = backup_folder();
  if (!folder) return std::unexpected(folder.error());
  auto entries = list_folder(*folder);
  if (!entries) return {};
  std::string prefix = prefix_of(card_id);
  for (const Entry& e : *entries) {
    // Only the prefix is matched, unlike is_backup_of, so temporary ".tmp" leftovers are removed
    // too; unlink failures are ignored.
    if (e.name.starts_with(prefix)) ::unlink(util::join_path(*folder, e.raw).c_str());
  }
  return {};
}

}  // namespace velmora::services
