// The card library's commands: create_card, load_card, save_card, clone_card, delete_card and
// list_cards. Card files are written before the DbState lock is taken, and each command takes
// that lock at most once. The handlers are callable directly (benchmarks, the backup commands).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/reply.h"
#include "core/state.h"
#include "models/card.h"

namespace velmora {

class Router;

void register_card_commands(Router& router);

Outcome create_card(DbState& db, std::string name);
Outcome load_card(std::string_view card_id);
// Replies with the card file's full path.
Outcome save_card(DbState& db, std::string_view card_json);
Outcome clone_card(DbState& db, std::string_view card_id);
Outcome delete_card(DbState& db, std::string_view card_id);
Outcome list_cards(DbState& db);

// Writes the card's index row, in place when it exists. Runs under `guard`.
std::expected<void, std::string> write_card_index(const DbState::Guard& guard, const RpCard& card);
// A string holding the card's compact JSON.
Reply card_reply(const RpCard& card);

}  // namespace velmora
