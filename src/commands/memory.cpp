/*
 * Manages a card's three memory tiers, stm, ltm and cm, stored as rows of one memories table.
 * consolidate_stm_entries merges the oldest stm rows into one ltm row inside a transaction once
 * their count reaches the cycle. promote_ltm_to_cm copies an ltm row into a new cm row, and
 * demote_cm deletes a cm row. The connection-taking functions expect the caller to hold the
 * database lock, which the wrappers below take first.
 */
#include "commands/memory.h"

#include <fmt/format.h>

#include <vector>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/state.h"
#include "db/memory_queries.h"
#include "db/query.h"
#include "db/transaction.h"
#include "models/lists.h"
#include "models/settings.h"

namespace velmora {

namespace {

// At most this many stm rows are merged per consolidation, however far the count exceeds the
// cycle.
constexpr std::int64_t kBatchSize = 3;
constexpr std::string_view kPrefix = "最近发生的重要事件：";
constexpr std::string_view kJoiner = "；";
constexpr std::string_view kDeleteById = "DELETE FROM memories WHERE id = ?1";
// Also the prefix for a failed commit in consolidation, not only for failed deletions.
constexpr std::string_view kDeleteFailed = "删除记忆失败";

// Cuts well-formed UTF-8 `text` to its first `max` scalar values; a negative max cuts nothing.
void cut_scalar_values(std::string& text, std::int64_t max) {
  // A negative max_length leaves the text whole.
  if (max < 0) return;
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted and a cut
    // always lands on a character boundary.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Reaching the (max+1)-th lead byte cuts just before it: "ab" with max 1 stops at i = 1 and
    // keeps "a", and max 0 empties the text. Text with no more than max characters is never
    // resized.
    if (seen++ == max) {
      text.resize(i);
      return;
    }
  }
}

template <class T>
std::unexpected<std::string> fail(std::expected<T, std::string>& failed) {
  return std::unexpected(std::move(failed.error()));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> consolidate_stm_entries(sqlite3* conn, std::string_view card_id,
                                                                               std::int64_t cycle,
                                                                               std::int64_t max_length) {
  auto count = db::count_stm(conn, card_id);
  if (!count) return fail(count);
  // Below the cycle nothing changes: 4 stm rows with cycle 5 return nullopt.
  if (*count < cycle) return std::nullopt;
  // Takes up to kBatchSize rows, oldest first; the count check above only decides whether this
  // runs.
  auto batch = db::oldest_stm(conn, card_id, kBatchSize);
  if (!batch) return fail(batch);
  // Reachable when the cycle is zero or less and the card has no stm rows, since the count check
  // then passes.
  if (batch->empty()) return std::nullopt;

  std::string content(kPrefix);
  std::vector<std::string> ids;
  for (const db::StmRow& row : *batch) {
    // Contents follow the prefix joined by a full-width semicolon: rows a and b give
    // "最近发生的重要事件：a；b".
    if (!ids.empty()) content += kJoiner;
    content += row.content;
    ids.push_back(row.id);
  }
  // The prefix counts toward max_length, so a small limit can leave only part of it.
  cut_scalar_values(content, max_length);

  // Rolls back on every early return, before the caller releases the lock.
  auto tx = db::Transaction::begin(conn);
  if (!tx) return std::unexpected(fmt::format("插入记忆失败: {}", tx.error()));
  // The new ltm row records the merged ids as a JSON list of strings in source_info, which
  // get_memories parses back.
  auto id = db::insert_memory(conn, card_id, "ltm", content, strings_to_json(ids));
  if (!id) return fail(id);
  // The deletes share the insert's transaction, so the merged rows disappear only if the ltm row
  // and every delete commit together.
  for (const std::string& merged : ids) {
    auto deleted = db::execute(conn, kDeleteById, kDeleteFailed, {merged});
    if (!deleted) return fail(deleted);
  }
  if (auto done = tx->commit(); !done) return std::unexpected(db::failure(kDeleteFailed, done.error()));
  return std::move(*id);
}

std::expected<std::string, std::string> promote_ltm_to_cm(sqlite3* conn, std::string_view ltm_id) {
  auto row = db::get_memory_by_id(conn, ltm_id);
  if (!row) return fail(row);
  // A missing id and a row of another type fail with different messages; the second names the
  // actual type.
  if (!*row) return std::unexpected(fmt::format("LTM 条目 {} 不存在", ltm_id));
  if ((*row)->memory_type != "ltm")
    return std::unexpected(fmt::format("条目 {} 不是 LTM 类型（实际类型: {}）", ltm_id, (*row)->memory_type));
  // The ltm row is kept; the new cm row copies its card and content and stores ltm_id as its
  // source.
  return db::insert_memory(conn, (*row)->card_id, "cm", (*row)->content, ltm_id);
}

std::expected<void, std::string> demote_cm(sqlite3* conn, std::string_view cm_id) {
  auto row = db::get_memory_by_id(conn, cm_id);
  if (!row) return fail(row);
  if (!*row) return std::unexpected(fmt::format("CM 条目 {} 不存在", cm_id));
  if ((*row)->memory_type != "cm")
    return std::unexpected(fmt::format("条目 {} 不是 CM 类型（实际类型: {}）", cm_id, (*row)->memory_type));
  // Only the cm row is deleted; the ltm row it came from is left as it is.
  return db::execute(conn, kDeleteById, kDeleteFailed, {cm_id});
}

std::expected<std::string, std::string> get_memories(DbState& db, std::string_view card_id) {
  // The lock covers the three reads and the conversion below.
  auto guard = db.lock();
  if (!guard) return fail(guard);
  MemoryLists lists;
  auto stm = db::list_memories_by_type(guard->conn(), card_id, "stm");
  if (!stm) return fail(stm);
  auto ltm = db::list_memories_by_type(guard->conn(), card_id, "ltm");
  if (!ltm) return fail(ltm);
  auto cm = db::list_memories_by_type(guard->conn(), card_id, "cm");
  if (!cm) return fail(cm);

  const std::string card(card_id);
  lists.stm.reserve(stm->size());
  for (db::MemoryRow& row : *stm) {
    // An stm entry's order is its position in the list as read, starting at 0.
    const auto order = static_cast<std::uint32_t>(lists.stm.size());
    lists.stm.push_back({std::move(row.id), card, std::move(row.content), std::move(row.source_info),
                         std::move(row.created_at), order});
  }
  lists.ltm.reserve(ltm->size());
  for (db::MemoryRow& row : *ltm) {
    // If source_info does not parse as a list of strings, the entry gets an empty list instead of
    // failing the command.
    lists.ltm.push_back({std::move(row.id), card, std::move(row.content),
                         strings_from_json(row.source_info).value_or(std::vector<std::string>()),
                         std::move(row.created_at)});
  }
  lists.cm.reserve(cm->size());
  for (db::MemoryRow& row : *cm) {
    lists.cm.push_back(
        {std::move(row.id), card, std::move(row.content), std::move(row.source_info), std::move(row.created_at)});
  }
  return memory_lists_to_json(lists);
}

std::expected<std::string, std::string> consolidate_stm(DbState& db, std::string_view card_id, std::int64_t cycle,
                                                        std::int64_t max_length) {
  auto guard = db.lock();
  if (!guard) return fail(guard);
  auto id = consolidate_stm_entries(guard->conn(), card_id, cycle, max_length);
  if (!id) return fail(id);
  // An empty string means no consolidation happened; otherwise the reply is the new ltm id.
  return id->value_or(std::string());
}

void register_memory_commands(Router& router) {
  router.add("get_memories",
             [](Call& call) -> Outcome { return text_outcome(get_memories(call.db(), call.text("cardId"))); });
  router.add("consolidate_stm", [](Call& call) -> Outcome {
    return text_outcome(consolidate_stm(call.db(), call.text("cardId"), call.integer("consolidationCycle"),
                                        call.integer("ltmMaxLength")));
  });
  router.add("promote_to_cm", [](Call& call) -> Outcome {
    // The lock is taken here because promote_ltm_to_cm and demote_cm take only a connection.
    auto guard = call.db().lock();
    if (!guard) return std::unexpected(std::move(guard.error()));
    return text_outcome(promote_ltm_to_cm(guard->conn(), call.text("ltmId")));
  });
  router.add("demote_from_cm", [](Call& call) -> Outcome {
    auto guard = call.db().lock();
    if (!guard) return std::unexpected(std::move(guard.error()));
    return null_outcome(demote_cm(guard->conn(), call.text("cmId")));
  });
}

}  // namespace velmora
