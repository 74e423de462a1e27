#include "db/card_index.h"

#include "db/query.h"

namespace velmora::db {

std::expected<std::vector<CardIndexRow>, std::string> list_card_index(sqlite3* conn) {
  return query_list<CardIndexRow>(
      conn,
      "SELECT card_id, card_name, created_at, last_saved_at, character_count FROM cards ORDER BY last_saved_at DESC",
      "查询卡片列表失败", {},
      [](RowReader& r) { return CardIndexRow{r.text(0), r.text(1), r.text(2), r.text(3), r.uint32(4)}; });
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
