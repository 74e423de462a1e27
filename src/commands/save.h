// A card's save slots: save_game, load_game, list_saves, delete_save. Snapshots are stored and
// returned byte for byte, never parsed.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora {

class DbState;
class Router;

// A new slot with the card's current message count; returns its id. Never updates a slot.
std::expected<std::string, std::string> save_game(DbState& db, std::string_view card_id, std::string_view slot_name,
                                                  std::string_view snapshot);
// The slot's snapshot. Errors: "存档 {} 不存在", "查询存档失败: {}".
std::expected<std::string, std::string> load_game(DbState& db, std::string_view save_id);
// The card's slots as a compact SaveListItem array, newest first; written under the lock.
std::expected<std::string, std::string> list_saves(DbState& db, std::string_view card_id);
// An unknown id is no error. Error: "删除存档失败: {}".
std::expected<void, std::string> delete_save(DbState& db, std::string_view save_id);

void register_save_commands(Router& router);

}  // namespace velmora
