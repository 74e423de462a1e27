/*
 * Maps each GlobalSettings field to one key-value row through four tables of member pointers, one
 * per encoding, so reading and writing walk the same keys. settings_from_rows looks each key up,
 * decodes its text and falls back per table, and settings_to_rows encodes every field back. The
 * list table is a tuple of differently typed ListRow entries, walked with std::apply and a fold so
 * each entry keeps its own reader and writer. update_settings parses its JSON before locking, so a
 * malformed request never waits for the lock.
 */
#include "commands/settings.h"

#include <array>
#include <tuple>

#include <fmt/format.h>

#include "core/router.h"
#include "core/state.h"

namespace velmora {

namespace {

// `absent` applies only when the key is missing; a present row is taken as stored, even when it is
// empty.
struct TextRow {
  std::string_view key;
  std::string GlobalSettings::*field;
  std::string_view absent;
};

struct NumberRow {
  std::string_view key;
  std::uint32_t GlobalSettings::*field;
  std::uint32_t fallback;  // when absent or unreadable
};

struct BoolRow {
  std::string_view key;
  bool GlobalSettings::*field;
  bool absent;  // an unreadable row is false
};

// `read` returns an error for text it cannot parse; in that case, and for a missing key, the field
// keeps the value GlobalSettings' default construction gives it.
template <class T>
struct ListRow {
  std::string_view key;
  std::vector<T> GlobalSettings::*field;
  std::expected<std::vector<T>, std::string> (*read)(std::string_view);
  std::string (*write)(const std::vector<T>&);
};

// The 18 rows by encoding; together they cover every field of GlobalSettings once.
constexpr std::array<TextRow, 6> kTextRows = {{
    {"default_model_id", &GlobalSettings::default_model_id, ""},
    {"language", &GlobalSettings::language, "zh-CN"},
    {"theme", &GlobalSettings::theme, "dark"},
    {"accent_color_dark", &GlobalSettings::accent_color_dark, "#00D4FF"},
    {"accent_color_light", &GlobalSettings::accent_color_light, "#0099CC"},
    {"default_image_gen_model", &GlobalSettings::default_image_gen_model, ""},
}};

// Only a missing or unreadable row uses the fallback: a stored "0" for default_stm_max_count gives
// 0, not 5.
constexpr std::array<NumberRow, 6> kNumberRows = {{
    {"default_stm_max_length", &GlobalSettings::default_stm_max_length, 200},
    {"default_ltm_max_length", &GlobalSettings::default_ltm_max_length, 500},
    {"default_stm_max_count", &GlobalSettings::default_stm_max_count, 5},
    {"default_consolidation_cycle", &GlobalSettings::default_consolidation_cycle, 5},
    {"auto_save_interval_seconds", &GlobalSettings::auto_save_interval_seconds, 30},
    {"default_context_history_rounds", &GlobalSettings::default_context_history_rounds, 10},
}};

constexpr std::array<BoolRow, 2> kBoolRows = {{
    {"auto_save_enabled", &GlobalSettings::auto_save_enabled, true},
    {"performance_mode", &GlobalSettings::performance_mode, false},
}};

// Lists that do not read back whole become empty.
constexpr auto kListRows = std::tuple{
    ListRow<AiModelConfig>{"models", &GlobalSettings::models, ai_model_configs_from_json, ai_model_configs_to_json},
    ListRow<CustomPresetModule>{"custom_preset_modules", &GlobalSettings::custom_preset_modules,
                                custom_preset_modules_from_json, custom_preset_modules_to_json},
    ListRow<std::string>{"hidden_preset_module_ids", &GlobalSettings::hidden_preset_module_ids, strings_from_json,
                         strings_to_json},
    ListRow<AiModelConfig>{"image_gen_models", &GlobalSettings::image_gen_models, ai_model_configs_from_json,
                           ai_model_configs_to_json},
};

// Returns a pointer into `rows`, valid only while `rows` is alive and unchanged; null means the
// key is absent.
const std::string* find_row(const db::SettingsMap& rows, std::string_view key) {
  auto it = rows.find(std::string(key));
  return it != rows.end() ? &it->second : nullptr;
}

}  // namespace

std::optional<std::uint32_t> decode_settings_u32(std::string_view text) {
  // Only one leading "+" is dropped: "+" alone becomes empty and is rejected, and "++1" fails on
  // its second "+".
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps `value` far below the uint64 limit; "4294967296" is rejected
    // on its last digit.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// "True", "1" and "true " are all false.
bool decode_settings_bool(std::string_view text) { return text == "true"; }

GlobalSettings settings_from_rows(const db::SettingsMap& rows) {
  GlobalSettings s;
  for (const auto& row : kTextRows) {
    const std::string* stored = find_row(rows, row.key);
    s.*row.field = stored ? *stored : std::string(row.absent);
  }
  for (const auto& row : kNumberRows) {
    const std::string* stored = find_row(rows, row.key);
    s.*row.field = (stored ? decode_settings_u32(*stored) : std::nullopt).value_or(row.fallback);
  }
  for (const auto& row : kBoolRows) {
    const std::string* stored = find_row(rows, row.key);
    // A present but unreadable row gives false, not the absent default: auto_save_enabled stored
    // as "yes" reads as false although a missing row gives true.
    s.*row.field = stored ? decode_settings_bool(*stored) : row.absent;
  }
  std::apply(
      [&](const auto&... row) {
        // Generic, so each ListRow<T> in the fold gets its own instantiation with its own reader
        // type.
        auto read = [&](const auto& r) {
          const std::string* stored = find_row(rows, r.key);
          if (stored == nullptr) return;
          // The parse error text is dropped here.
          if (auto list = r.read(*stored)) s.*r.field = std::move(*list);
        };
        (read(row), ...);
      },
      kListRows);
  return s;
}

db::SettingsMap settings_to_rows(const GlobalSettings& s) {
  db::SettingsMap rows;
  // emplace never overwrites, and each key appears once across the tables, so every call inserts a
  // new row.
  for (const auto& row : kTextRows) rows.emplace(row.key, s.*row.field);
  // Plain unsigned decimal, which decode_settings_u32 reads back to the same value.
  for (const auto& row : kNumberRows) rows.emplace(row.key, fmt::format("{}", s.*row.field));
  for (const auto& row : kBoolRows) rows.emplace(row.key, s.*row.field ? "true" : "false");
  std::apply([&](const auto&... row) { (rows.emplace(row.key, row.write(s.*row.field)), ...); }, kListRows);
  return rows;
}

std::expected<GlobalSettings, std::string> get_settings(DbState& db) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto rows = db::get_all_settings(guard->conn());
  if (!rows) return std::unexpected(std::move(rows.error()));
  return settings_from_rows(*rows);
}

std::expected<void, std::string> update_settings(DbState& db, std::string_view settings_json) {
  auto settings = global_settings_from_json(settings_json);
  if (!settings) return std::unexpected(fmt::format("解析设置 JSON 失败: {}", settings.error()));
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  // The whole map of rows is handed over at once.
  return db::set_settings(guard->conn(), settings_to_rows(*settings));
}

void register_settings_commands(Router& router) {
  router.add("get_settings", [](Call& call) -> Outcome {
    auto settings = get_settings(call.db());
    if (!settings) return std::unexpected(std::move(settings.error()));
    return Reply::record(global_settings_to_json(*settings));
  });
  router.add("update_settings", [](Call& call) -> Outcome {
    if (auto done = update_settings(call.db(), call.text("settingsJson")); !done)
      return std::unexpected(std::move(done.error()));
    return Reply::null();
  });
}

}  // namespace velmora
