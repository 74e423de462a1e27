// The three memory tiers of a card: get_memories, consolidate_stm, promote_to_cm, demote_from_cm.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace velmora {

class DbState;
class Router;

// Routines on an open connection; the caller holds its DbState lock for the whole call.

// Merges the card's three oldest "stm" entries into one new "ltm" entry once the card holds at
// least `cycle` of them (signed: a cycle <= 0 always runs): "最近发生的重要事件：" + contents joined
// with "；", cut to `max_length` scalar values unless negative; the merged ids go to
// consolidated_from. The insert and the deletes run in one transaction: on any failure nothing
// changes. Returns the new id, or nullopt when nothing was merged. Errors: the queries' texts,
// "插入记忆失败: {}" (BEGIN or the insert), "删除记忆失败: {}" (a delete or COMMIT).
std::expected<std::optional<std::string>, std::string> consolidate_stm_entries(sqlite3* conn, std::string_view card_id,
                                                                               std::int64_t cycle,
                                                                               std::int64_t max_length);
// Copies an "ltm" entry into a new "cm" entry of the row's own card; returns the new id. Errors:
// "LTM 条目 {} 不存在", "条目 {} 不是 LTM 类型（实际类型: {}）", the queries' texts.
std::expected<std::string, std::string> promote_ltm_to_cm(sqlite3* conn, std::string_view ltm_id);
// Deletes a "cm" entry. Errors: "CM 条目 {} 不存在", "条目 {} 不是 CM 类型（实际类型: {}）",
// "删除记忆失败: {}", the queries' texts.
std::expected<void, std::string> demote_cm(sqlite3* conn, std::string_view cm_id);

// The command bodies, lock included.

// The compact MemoryLists of the card (stm, ltm, cm), written under the lock.
std::expected<std::string, std::string> get_memories(DbState& db, std::string_view card_id);
// consolidate_stm_entries under the lock; "" when nothing was merged.
std::expected<std::string, std::string> consolidate_stm(DbState& db, std::string_view card_id, std::int64_t cycle,
                                                        std::int64_t max_length);

void register_memory_commands(Router& router);

}  // namespace velmora
