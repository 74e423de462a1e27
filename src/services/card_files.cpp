/*
 * Stores each card as one JSON file under the data root's cards folder. card_file_path checks the
 * id and builds the path. write_card_file renders the card and passes the text to write_card_text,
 * which replaces the file through a temporary sibling while holding the card's lock.
 * read_card_file reads and parses without a lock, delete_card_file removes the file under the same
 * per-card lock, and new_rp_card fills a card with defaults in memory only.
 */
#include "services/card_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include <fmt/format.h>

#include "core/data_root.h"
#include "core/durable_file.h"
#include "core/key_lock.h"
#include "core/leftovers.h"
#include "core/time_source.h"
#include "models/card_records.h"
#include "services/utf8_file.h"
#include "util/clock.h"
#include "util/fs.h"
#include "util/system_error.h"

namespace velmora::services {
std::expected<void, std::string> check_card_id(std::string_view card_id) {
  if (util::is_plain_name(card_id)) return {};
  return std::unexpected(fmt::format("无效的卡片 ID: {}", card_id));
}

std::expected<std::string, std::string> card_file_path(std::string_view card_id) {
  auto root = data_root_dir();
  if (!root) return std::unexpected(root.error());
  // The data root is resolved before the id is checked, so a missing root is reported even when
  // the id is also bad.
  if (auto ok = check_card_id(card_id); !ok) return std::unexpected(ok.error());
  return util::join_path(util::join_path(*root, "cards"), fmt::format("{}{}", card_id, kCardFileSuffix));
}

std::expected<std::string, std::string> write_card_text(const RpCard& card, std::string_view text) {
  auto path = card_file_path(card.card_id);
  if (!path) return std::unexpected(path.error());
  // Strips kCardFileSuffix, which card_file_path has just appended, and appends kCardTempSuffix,
  // so the temporary file sits in the same folder as its target.
  std::string temp_path = path->substr(0, path->size() - kCardFileSuffix.size()) + std::string(kCardTempSuffix);

  // Taken only after the path is built, so a bad id never reaches the lock table; it serialises
  // this write with other writes and with the removal of the same card.
  std::lock_guard<std::mutex> lock(card_file_locks().of(card.card_id));
  auto written = write_file_durably(*path, temp_path, text);
  if (!written) {
    // Only the failing stage and errno are reported: the temporary stage is worded as a failed
    // temporary write, and every other stage as a failed rename.
    const char* what = written.error().stage == DurableStage::kTemporary ? "写入临时文件失败" : "重命名文件失败";
    return std::unexpected(fmt::format("{}: {}", what, util::system_error_text(written.error().errnum)));
  }
  return std::move(*path);
}

std::expected<std::string, std::string> write_card_file(const RpCard& card) {
  // Rendered once, before write_card_text takes the lock, and returned on success in place of the
  // path that write_card_text gives back.
  std::string text = card_to_pretty_json(card);
  if (auto written = write_card_text(card, text); !written) return std::unexpected(std::move(written.error()));
  return text;
}

std::expected<RpCard, std::string> read_card_file(std::string_view card_id) {
  auto path = card_file_path(card_id);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_utf8_file(*path, "读取卡片文件失败");
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto card = card_records_from_json<RpCard>(*bytes);
  if (!card) return std::unexpected(fmt::format("解析卡片 JSON 失败: {}", card.error()));
  return card;
}

std::expected<void, std::string> delete_card_file(std::string_view card_id) {
  auto path = card_file_path(card_id);
  if (!path) return std::unexpected(path.error());
  std::lock_guard<std::mutex> lock(card_file_locks().of(card_id));
  struct stat st {};
  // lstat looks at the entry itself, not a symlink's target, and any lstat failure, not only a
  // missing file, returns success as if the file were already removed.
  if (::lstat(path->c_str(), &st) != 0) return {};
  if (::unlink(path->c_str()) != 0)
    return std::unexpected(fmt::format("删除卡片文件失败: {}", util::system_error_text(errno)));
  return {};
}

RpCard new_rp_card(std::string name) {
  // One clock reading, so a fresh card's createdAt and lastSavedAt are equal.
  std::string now = current_rfc3339();
  RpCard card;
  card.version = "1.0.0";
  card.card_id = util::new_uuid();
  card.card_name = std::move(name);
  card.created_at = now;
  card.last_saved_at = std::move(now);
  // The single default module's id, "narrative", is also the only entry of order below, so the two
  // lists agree.
  card.output_format.modules.push_back(OutputModule{
      .module_id = "narrative",
      .title = "正文叙述",
      .content_template = "",
      .default_collapsed = false,
      .max_words = 0,
      .is_custom = false,
      .show_in_sidebar = false,
  });
  card.output_format.order = {"narrative"};
  card.memory_system = MemorySystem{
      .enabled = true,
      .stm = {.max_length = 200, .max_count = 5, .enable_ai_summary = false, .ai_summary_prompt = ""},
      .ltm = {.max_length = 500, .enable_ai_summary = false, .ai_summary_prompt = ""},
      .cm = {.enable_ai_summary = false, .ai_summary_prompt = ""},
      .consolidation_cycle = 5,
      .load_config = {.stm_load_count = 3, .ltm_load_count = 5, .cm_load_all = true},
  };
  card.settings = CardSettings{
      .integrity_check = true,
      .ai_diagnosis = true,
      .new_game_reset_strategy = "full",
      .context_history_rounds = 10,
  };
  return card;
}

}  // namespace velmora::services
