// The cards table: the index of the card files that makes listing cards fast.
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace velmora::db {

struct CardIndexRow {
  std::string card_id;
  std::string card_name;
  std::string created_at;
  std::string last_saved_at;
  std::uint32_t character_count = 0;
  bool operator==(const CardIndexRow&) const = default;
};

// One row of the index as the statement holds it; the views last until the visit returns.
struct CardIndexView {
  std::string_view card_id;
  std::string_view card_name;
  std::string_view created_at;
  std::string_view last_saved_at;
  std::uint32_t character_count = 0;
};

// Calls visit(const CardIndexView&) for every indexed card in list_card_index's order, with its
// rules and errors, without copying a row. Rows visited before a failure stay visited.
std::expected<void, std::string> each_card_index(sqlite3* conn, const std::function<void(const CardIndexView&)>& visit);

// Every indexed card, newest last_saved_at first (compared as text). A character_count that is
// not an INTEGER in u32 range fails the whole list. Errors: "准备查询失败: {}",
// "查询卡片列表失败: {}", "读取行失败: {}".
std::expected<std::vector<CardIndexRow>, std::string> list_card_index(sqlite3* conn);

// Inserts the card's row, or updates all four other columns of an existing one in place. The
// row is never deleted and re-inserted, so the card's messages, memories, save slots and token
// rows (which cascade on delete) stay. Error: "保存卡片元数据失败: {}".
std::expected<void, std::string> upsert_card_index(sqlite3* conn, std::string_view card_id, std::string_view card_name,
                                                   std::string_view created_at, std::string_view last_saved_at,
                                                   std::uint32_t character_count);

}  // namespace velmora::db
