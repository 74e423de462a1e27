/*
 * Finds and unlinks the temporary files that a killed write leaves under the data root: three
 * folders are listed and each name is tested by that folder's shape check, and each asset folder
 * gets an unlink of its index temporary. Missing files and folders stay silent; any other failure
 * only logs a WARN line.
 */
#include "core/leftovers.h"

#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "core/durable_file.h"
#include "core/logger.h"
#include "util/fs.h"
#include "util/system_error.h"

namespace velmora {
namespace {

void warn(Logger& logger, const std::string& path, int errnum) {
  logger.append_log_line("WARN", fmt::format("清理残留文件失败 {}: {}", path, util::system_error_text(errnum)));
}

bool all_digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

bool is_card_temp(std::string_view name) {
  // The part before ".rp-card.tmp" must pass is_plain_name, so names of any other shape in cards
  // stay.
  return name.ends_with(kCardTempSuffix) && util::is_plain_name(name.substr(0, name.size() - kCardTempSuffix.size()));
}

// "{cardId}_{%Y%m%d_%H%M%S}.rp-card.json" with its exclusive temporary suffix.
bool is_backup_temp(std::string_view name) {
  auto stem = exclusive_temp_stem(name);
  if (!stem || !stem->ends_with(kCardFileSuffix)) return false;
  std::string_view id_stamp = stem->substr(0, stem->size() - kCardFileSuffix.size());
  constexpr std::size_t kStamp = 15;  // 8 digits, "_", 6 digits
  // For the stem "c1_12345678_123456.rp-card.json", id_stamp has 18 bytes: the last 15 are the
  // stamp, byte 2 must be "_", and the id is "c1". Fewer than 17 bytes leave no room for a
  // one-byte id and its "_".
  if (id_stamp.size() < kStamp + 2) return false;
  std::string_view stamp = id_stamp.substr(id_stamp.size() - kStamp);
  std::string_view id = id_stamp.substr(0, id_stamp.size() - kStamp - 1);
  return id_stamp[id.size()] == '_' && all_digits(stamp.substr(0, 8)) && stamp[8] == '_' &&
         all_digits(stamp.substr(9)) && util::is_plain_name(id);
}

bool is_pack_temp(std::string_view name) {
  auto stem = exclusive_temp_stem(name);
  // An empty stem means the name was exactly ".{16 hex digits}.tmp".
  return stem && stem->empty();
}

}  // namespace

std::vector<std::string> leftover_candidates(const std::string& folder, Logger& logger) {
  auto names = util::list_folder_names(folder);
  if (names) return std::move(*names);
  if (names.error() != ENOENT) warn(logger, folder, names.error());
  return {};
}

void remove_leftover(const std::string& path, Logger& logger) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) warn(logger, path, errno);
}

void remove_write_leftovers(const std::string& root, Logger& logger) {
  struct Folder {
    std::string_view name;
    bool (*is_leftover)(std::string_view);
  };
  static constexpr Folder kFolders[] = {{"cards", is_card_temp}, {"备份", is_backup_temp}, {"i18n", is_pack_temp}};
  for (const Folder& f : kFolders) {
    const std::string folder = util::join_path(root, f.name);
    for (const std::string& name : leftover_candidates(folder, logger)) {
      if (f.is_leftover(name)) remove_leftover(util::join_path(folder, name), logger);
    }
  }
  const std::string assets = util::join_path(root, "assets");
  for (const std::string& card : leftover_candidates(assets, logger)) {
    // Each plain-named entry of assets gets an unlink of its index temporary; a missing temporary,
    // or an entry that is no folder (ENOTDIR), is silent.
    if (!util::is_plain_name(card)) continue;
    remove_leftover(util::join_path(util::join_path(assets, card), kAssetIndexTempName), logger);
  }
}

}  // namespace velmora
