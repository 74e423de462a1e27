// Token reports of a card: get_session_token_usage and export_token_csv.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "db/save_queries.h"

namespace velmora {

class DbState;
class Router;

// The header line and one line per row in order, LF line ends, no BOM. A text field holding a
// comma, a double quote, CR or LF is quoted by RFC 4180 (inner quotes doubled); every other field
// is written as it stands ("=" at the start included), integers in plain decimal.
std::string write_token_csv(const std::vector<db::TokenUsageRow>& rows);

// The compact TokenTotals of the card.
std::expected<std::string, std::string> session_token_usage(DbState& db, std::string_view card_id);
// The card's rows, newest first, as CSV; the lock is held until the text is complete.
std::expected<std::string, std::string> export_token_csv(DbState& db, std::string_view card_id);

void register_token_commands(Router& router);

}  // namespace velmora
