/*
 * The cards index is read and written through query_each and execute. each_card_index streams rows
 * as views borrowed from the statement, list_card_index copies those views into owned rows, and
 * upsert_card_index writes one row with an insert that updates on conflict.
 */
#include "db/card_index.h"

#include "db/query.h"

namespace velmora::db {

std::expected<void, std::string> each_card_index(sqlite3* conn,
                                                 const std::function<void(const CardIndexView&)>& visit) {
  return query_each(
      conn,
      "SELECT card_id, card_name, created_at, last_saved_at, character_count FROM cards ORDER BY last_saved_at DESC",
      "查询卡片列表失败", {},
      [](RowReader& r) {
        // The views point into the statement's current row, so they are valid only during the
        // visit that follows. r.uint32 reads column 4, where an out-of-range count makes the query
        // fail.
        return CardIndexView{r.text_view(0), r.text_view(1), r.text_view(2), r.text_view(3), r.uint32(4)};
      },
      [&](const CardIndexView& row) { visit(row); });
}

std::expected<std::vector<CardIndexRow>, std::string> list_card_index(sqlite3* conn) {
  std::vector<CardIndexRow> rows;
  auto done = each_card_index(conn, [&](const CardIndexView& v) {
    // Every field is copied into a string here, because the views stop being valid when this
    // callback returns.
    rows.push_back(CardIndexRow{std::string(v.card_id), std::string(v.card_name), std::string(v.created_at),
                                std::string(v.last_saved_at), v.character_count});
  });
  // On failure the rows already gathered are dropped, and only the error is passed on.
  if (!done) return std::unexpected(std::move(done.error()));
  return rows;
}

std::expected<void, std::string> upsert_card_index(sqlite3* conn, std::string_view card_id, std::string_view card_name,
                                                   std::string_view created_at, std::string_view last_saved_at,
                                                   std::uint32_t character_count) {
  // Not INSERT OR REPLACE: that deletes the old row first, and the delete cascades.
  return execute(conn,
                 "INSERT INTO cards (card_id, card_name, created_at, last_saved_at, character_count) "
                 "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(card_id) DO UPDATE SET card_name = excluded.card_name, "
                 "created_at = excluded.created_at, last_saved_at = excluded.last_saved_at, "
                 "character_count = excluded.character_count",
                 "保存卡片元数据失败", {card_id, card_name, created_at, last_saved_at, std::int64_t{character_count}});
}

}  // namespace velmora::db
