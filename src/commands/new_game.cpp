// The strategy is checked under the lock before anything is deleted, so a rejected request keeps
// the history. Save slots, token rows, the card file and its assets are never touched.
#include "commands/new_game.h"

#include <optional>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "core/router.h"
#include "core/state.h"
#include "db/memory_queries.h"
#include "db/query.h"

namespace velmora {

namespace {

constexpr std::string_view kAllTiers[] = {"stm", "ltm", "cm"};

// The memory tiers a strategy clears, in order; nullopt for an unknown strategy.
std::optional<std::span<const std::string_view>> tiers_cleared_by(std::string_view strategy) {
  if (strategy == "full") return std::span(kAllTiers);
  if (strategy == "keepLongTerm") return std::span(kAllTiers).first(1);
  return std::nullopt;
}

Outcome new_game(Call& call) {
  const std::string& card_id = call.text("cardId");
  const std::string& strategy = call.text("resetStrategy");
  auto db = call.db().lock();
  if (!db) return std::unexpected(std::move(db.error()));
  const auto tiers = tiers_cleared_by(strategy);
  if (!tiers) return std::unexpected(fmt::format("未知的重置策略: {}", strategy));
  if (auto cleared =
          db::execute(db->conn(), "DELETE FROM chat_messages WHERE card_id = ?1", "清空对话历史失败", {card_id});
      !cleared)
    return std::unexpected(std::move(cleared.error()));
  for (std::string_view tier : *tiers) {
    if (auto deleted = db::delete_memories_by_type(db->conn(), card_id, tier); !deleted)
      return std::unexpected(std::move(deleted.error()));
  }
  return Reply::null();
}

}  // namespace

void register_new_game_commands(Router& router) { router.add("new_game", new_game); }

}  // namespace velmora
