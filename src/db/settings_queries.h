// The global_settings rows as a key -> value map.
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <expected>
#include <string>
#include <unordered_map>

#include "db/sqlite.h"

namespace velmora::db {

// One entry per row; the iteration order carries no meaning.
using SettingsMap = std::unordered_map<std::string, std::string>;

// Every row of global_settings, whatever its key. Errors: "准备查询失败: {}",
// "查询所有设置失败: {}", "读取行失败: {}" (a failing step, or a key or value that is not text).
std::expected<SettingsMap, std::string> get_all_settings(sqlite3* conn);

// Writes every pair (INSERT OR REPLACE) in one BEGIN IMMEDIATE .. COMMIT transaction: either all
// pairs are stored or, on the first failure (BEGIN and COMMIT included), none is, and the error is
// "保存设置失败: {}". Rows whose keys are not in the map are left alone; an empty map opens no
// transaction.
std::expected<void, std::string> set_settings(sqlite3* conn, const SettingsMap& settings);

}  // namespace velmora::db
