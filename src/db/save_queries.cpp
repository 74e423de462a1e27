/*
 * Reads and writes save slots and token-usage rows through the query.h helpers. Each insert stamps
 * its row with util::now_rfc3339 at call time, and both list queries order by those stamps, newest
 * first.
 */
#include "db/save_queries.h"

#include "db/query.h"
#include "util/clock.h"

namespace velmora::db {

namespace {

// Field order follows the SELECTs below and SaveRow's member order; message_count must be an
// INTEGER, so a NULL or REAL there fails the row.
SaveRow read_save(RowReader& r) { return SaveRow{r.text(0), r.text(1), r.text(2), r.text(3), r.int64(4)}; }

}  // namespace

std::expected<std::vector<SaveRow>, std::string> list_saves_of_card(sqlite3* conn, std::string_view card_id) {
  return query_list<SaveRow>(conn,
                             "SELECT save_id, slot_name, snapshot_data, saved_at, message_count FROM saves "
                             "WHERE card_id = ?1 ORDER BY saved_at DESC",
                             "查询存档列表失败", {card_id}, read_save);
}

std::expected<std::optional<SaveRow>, std::string> get_save(sqlite3* conn, std::string_view save_id) {
  return query_optional<SaveRow>(
      conn, "SELECT save_id, slot_name, snapshot_data, saved_at, message_count FROM saves WHERE save_id = ?1",
      "查询存档失败", {save_id}, read_save);
}

std::expected<void, std::string> insert_save(sqlite3* conn, std::string_view save_id, std::string_view card_id,
                                             std::string_view slot_name, std::string_view snapshot,
                                             std::int64_t message_count) {
  std::string now = util::now_rfc3339();
  // snapshot_data comes last in the column list, so `snapshot` is bound as ?6 although it precedes
  // message_count in the signature.
  return execute(conn,
                 "INSERT INTO saves (save_id, card_id, slot_name, saved_at, message_count, snapshot_data) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 "插入存档失败", {save_id, card_id, slot_name, now, message_count, snapshot});
}

std::expected<TokenTotals, std::string> token_usage_totals(sqlite3* conn, std::string_view card_id) {
  // COALESCE turns SUM's NULL over no rows into 0, so an unknown card gives 0 and 0 instead of
  // failing the integer read.
  return query_one<TokenTotals>(
      conn,
      "SELECT COALESCE(SUM(input_tokens), 0), COALESCE(SUM(output_tokens), 0) FROM token_usage WHERE card_id = ?1",
      "查询Token用量失败", {card_id}, [](RowReader& r) {
        return TokenTotals{r.int64(0), r.int64(1)};
      });
}

std::expected<std::vector<TokenUsageRow>, std::string> list_token_usage(sqlite3* conn, std::string_view card_id) {
  // created_at is compared as text, so newest-first holds only while every stamp uses the same
  // format and offset.
  return query_list<TokenUsageRow>(
      conn,
      "SELECT message_id, model_id, input_tokens, output_tokens, created_at FROM token_usage WHERE card_id = ?1 "
      "ORDER BY created_at DESC",
      "查询Token列表失败", {card_id}, [](RowReader& r) {
        return TokenUsageRow{r.text(0), r.text(1), r.int64(2), r.int64(3), r.text(4)};
      });
}

std::expected<void, std::string> insert_token_usage(sqlite3* conn, std::string_view card_id,
                                                    std::string_view message_id, std::string_view model_id,
                                                    std::int64_t input_tokens, std::int64_t output_tokens) {
  std::string now = util::now_rfc3339();
  return execute(conn,
                 "INSERT INTO token_usage (card_id, message_id, model_id, input_tokens, output_tokens, created_at) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 "插入Token记录失败", {card_id, message_id, model_id, input_tokens, output_tokens, now});
}

}  // namespace velmora::db
