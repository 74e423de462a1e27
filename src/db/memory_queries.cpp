/*
 * The three memory tiers are stored in one table. Reads fold each tier's own origin column into
 * source_info through the shared VELMORA_SOURCE_INFO expression. insert_memory picks a fixed
 * statement from kInserts by exact type text, then binds a fresh id and timestamp. Every query
 * runs through the query helpers with its own error prefix.
 */
#include "db/memory_queries.h"

#include <array>

#include <fmt/format.h>

#include "db/query.h"
#include "util/clock.h"

namespace velmora::db {

namespace {

constexpr std::string_view kQueryFailed = "查询记忆失败";

// This is a macro so that it can be spliced into the surrounding string literals by
// adjacent-literal concatenation. A memory_type outside the three makes the CASE, which has no
// ELSE, yield NULL.
#define VELMORA_SOURCE_INFO                                                                                          \
  "CASE memory_type WHEN 'stm' THEN COALESCE(source_module_id, '') WHEN 'ltm' THEN COALESCE(consolidated_from, '') " \
  "WHEN 'cm' THEN COALESCE(promoted_from, '') END"

// Pairs a tier's type text with the statement that fills that tier's origin column.
struct InsertStatement {
  std::string_view type;
  std::string_view sql;
};

// Chosen by the exact type text; no SQL is ever built from input.
constexpr std::array<InsertStatement, 3> kInserts = {{
    {"stm",
     "INSERT INTO memories (id, card_id, memory_type, content, source_module_id, created_at) "
     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"},
    {"ltm",
     "INSERT INTO memories (id, card_id, memory_type, content, consolidated_from, created_at) "
     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"},
    {"cm",
     "INSERT INTO memories (id, card_id, memory_type, content, promoted_from, promoted_at, created_at) "
     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"},
}};

}  // namespace

std::expected<std::optional<MemoryLookupRow>, std::string> get_memory_by_id(sqlite3* conn, std::string_view id) {
  return query_optional<MemoryLookupRow>(
      conn, "SELECT card_id, memory_type, content, " VELMORA_SOURCE_INFO " as source_info FROM memories WHERE id = ?1",
      kQueryFailed, {id}, [](RowReader& r) {
        return MemoryLookupRow{r.text(0), r.text(1), r.text(2), r.text(3)};
      });
}

std::expected<std::vector<MemoryRow>, std::string> list_memories_by_type(sqlite3* conn, std::string_view card_id,
                                                                         std::string_view memory_type) {
  return query_list<MemoryRow>(conn,
                               "SELECT id, content, " VELMORA_SOURCE_INFO
                               " as source_info, created_at FROM memories WHERE card_id = ?1 AND memory_type = ?2 "
                               "ORDER BY created_at ASC",
                               kQueryFailed, {card_id, memory_type}, [](RowReader& r) {
                                 return MemoryRow{r.text(0), r.text(1), r.text(2), r.text(3)};
                               });
}

std::expected<std::int64_t, std::string> count_stm(sqlite3* conn, std::string_view card_id) {
  return query_one<std::int64_t>(conn, "SELECT COUNT(*) FROM memories WHERE card_id = ?1 AND memory_type = 'stm'",
                                 "查询STM数量失败", {card_id}, [](RowReader& r) { return r.int64(0); });
}

std::expected<std::vector<StmRow>, std::string> oldest_stm(sqlite3* conn, std::string_view card_id,
                                                           std::int64_t limit) {
  // Ascending order with LIMIT yields the oldest entries. For example, limit 3 on five entries
  // returns the first three created.
  return query_list<StmRow>(conn,
                            "SELECT id, content, created_at FROM memories WHERE card_id = ?1 AND memory_type = 'stm' "
                            "ORDER BY created_at ASC LIMIT ?2",
                            "查询最老STM失败", {card_id, limit}, [](RowReader& r) {
                              return StmRow{r.text(0), r.text(1), r.text(2)};
                            });
}

std::expected<std::string, std::string> insert_memory(sqlite3* conn, std::string_view card_id,
                                                      std::string_view memory_type, std::string_view content,
                                                      std::string_view source) {
  const InsertStatement* chosen = nullptr;
  // The loop keeps scanning after a match, but the three type texts are distinct, so at most one
  // entry matches.
  for (const auto& s : kInserts)
    if (s.type == memory_type) chosen = &s;
  // An unknown type fails before any id or time is made, so nothing is written.
  if (chosen == nullptr) return std::unexpected(fmt::format("未知的记忆类型: {}", memory_type));

  std::string id = util::new_uuid();
  // One timestamp serves as created_at and, for cm, also as promoted_at, so the two are equal.
  std::string now = util::now_rfc3339();
  constexpr std::string_view kFailed = "插入记忆失败";
  // cm's statement has seven placeholders and the other two have six. The bound list must match
  // the chosen statement's count, which is why now is passed twice for cm.
  auto done = memory_type == "cm"
                  ? execute(conn, chosen->sql, kFailed, {id, card_id, memory_type, content, source, now, now})
                  : execute(conn, chosen->sql, kFailed, {id, card_id, memory_type, content, source, now});
  if (!done) return std::unexpected(std::move(done.error()));
  // The new id is returned only after the insert has succeeded.
  return id;
}

std::expected<void, std::string> delete_memories_by_type(sqlite3* conn, std::string_view card_id,
                                                         std::string_view memory_type) {
  // memory_type is bound as given and not checked against the three tiers, so an unknown type
  // simply matches no rows.
  return execute(conn, "DELETE FROM memories WHERE card_id = ?1 AND memory_type = ?2", "清除记忆失败",
                 {card_id, memory_type});
}

}  // namespace velmora::db
