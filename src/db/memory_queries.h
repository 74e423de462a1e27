// The memories table: one card's entries of the three tiers "stm", "ltm" and "cm".
//
// Each tier keeps its origin in its own column (source_module_id, consolidated_from,
// promoted_from); reads return it as `source_info`, chosen by the row's type, NULL as "".
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace velmora::db {

struct MemoryLookupRow {
  std::string card_id;
  std::string memory_type;
  std::string content;
  std::string source_info;
  bool operator==(const MemoryLookupRow&) const = default;
};

struct MemoryRow {
  std::string id;
  std::string content;
  std::string source_info;
  std::string created_at;
  bool operator==(const MemoryRow&) const = default;
};

struct StmRow {
  std::string id;
  std::string content;
  std::string created_at;
  bool operator==(const StmRow&) const = default;
};

// The entry with id `id`, or nullopt. Error: "查询记忆失败: {}".
std::expected<std::optional<MemoryLookupRow>, std::string> get_memory_by_id(sqlite3* conn, std::string_view id);

// The card's entries of one type, oldest first. Errors: "准备查询失败: {}", "查询记忆失败: {}",
// "读取行失败: {}".
std::expected<std::vector<MemoryRow>, std::string> list_memories_by_type(sqlite3* conn, std::string_view card_id,
                                                                         std::string_view memory_type);

// The card's number of "stm" entries. Error: "查询STM数量失败: {}".
std::expected<std::int64_t, std::string> count_stm(sqlite3* conn, std::string_view card_id);

// The card's `limit` oldest "stm" entries, oldest first (a negative limit means all). Errors:
// "准备查询失败: {}", "查询最老STM失败: {}", "读取行失败: {}".
std::expected<std::vector<StmRow>, std::string> oldest_stm(sqlite3* conn, std::string_view card_id, std::int64_t limit);

// Stores a new entry with a new id and the current time, `source` (as given, "" included) in the
// type's own origin column; a "cm" entry's promoted_at equals its created_at. The type must be
// exactly "stm", "ltm" or "cm", else "未知的记忆类型: {type}" and nothing is written. Returns the
// new id. Error: "插入记忆失败: {}".
std::expected<std::string, std::string> insert_memory(sqlite3* conn, std::string_view card_id,
                                                      std::string_view memory_type, std::string_view content,
                                                      std::string_view source);

// Deletes the card's entries of one type; deleting nothing succeeds. Error: "清除记忆失败: {}".
std::expected<void, std::string> delete_memories_by_type(sqlite3* conn, std::string_view card_id,
                                                         std::string_view memory_type);

}  // namespace velmora::db
