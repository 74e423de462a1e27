// The settings store: the GlobalSettings record kept as one global_settings row per field, and the
// commands get_settings and update_settings.
//
// Row format: numbers in decimal, booleans "true"/"false", texts as they stand, lists as compact
// JSON arrays. Reading never fails on a row: a missing or unreadable one gives its field's default.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "db/settings_queries.h"
#include "models/settings.h"

namespace velmora {

class DbState;
class Router;

// A stored u32: an optional "+", then one or more ASCII digits (leading zeros allowed) with a
// value of at most 4294967295. Anything else (signs, blanks, points, "" ...) is unreadable.
std::optional<std::uint32_t> decode_settings_u32(std::string_view text);
// Only exactly "true" is true.
bool decode_settings_bool(std::string_view text);

// The record the rows give: each of the 18 keys looked up, decoded, or defaulted; rows under any
// other key are ignored. Never fails.
GlobalSettings settings_from_rows(const db::SettingsMap& rows);
// Exactly the 18 rows of `settings`, with no range checks.
db::SettingsMap settings_to_rows(const GlobalSettings& settings);

// Under the lock: every row, assembled. Errors: the poisoned lock's text, get_all_settings' texts.
std::expected<GlobalSettings, std::string> get_settings(DbState& db);
// Parses `settings_json` (before locking; "解析设置 JSON 失败: {}"), then writes the 18 rows in
// one transaction under the lock. On any failure no row changes.
std::expected<void, std::string> update_settings(DbState& db, std::string_view settings_json);

void register_settings_commands(Router& router);

}  // namespace velmora
