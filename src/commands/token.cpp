/*
 * Builds a card's two token reports from its TokenUsageRow data: a totals JSON and a CSV text.
 * Both bodies take the DbState lock, run one query and format the result while the lock is still
 * held. The CSV writer quotes only the text fields that need it and writes the two counts
 * unquoted.
 */
#include "commands/token.h"

#include <fmt/format.h>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/state.h"
#include "models/lists.h"

namespace velmora {

namespace {

// A field with no comma, quote, CR or LF is copied as it stands; otherwise it is wrapped in quotes
// with each inner quote doubled, e.g. say "hi", becomes "say ""hi"","
void append_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string write_token_csv(const std::vector<db::TokenUsageRow>& rows) {
  std::string out = "message_id,model_id,input_tokens,output_tokens,created_at\n";
  for (const db::TokenUsageRow& row : rows) {
    append_field(out, row.message_id);
    out += ',';
    append_field(out, row.model_id);
    // The two counts are written together with the commas around them, so every line has five
    // fields.
    fmt::format_to(std::back_inserter(out), ",{},{},", row.input_tokens, row.output_tokens);
    append_field(out, row.created_at);
    out += '\n';
  }
  return out;
}

std::expected<std::string, std::string> session_token_usage(DbState& db, std::string_view card_id) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto totals = db::token_usage_totals(guard->conn(), card_id);
  if (!totals) return std::unexpected(std::move(totals.error()));
  // Only the two totals are copied into the JSON record.
  return token_totals_to_json({totals->input_tokens, totals->output_tokens});
}

std::expected<std::string, std::string> export_token_csv(DbState& db, std::string_view card_id) {
  auto guard = db.lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  auto rows = db::list_token_usage(guard->conn(), card_id);
  if (!rows) return std::unexpected(std::move(rows.error()));
  return write_token_csv(*rows);
}

void register_token_commands(Router& router) {
  router.add("get_session_token_usage",
             [](Call& call) -> Outcome { return text_outcome(session_token_usage(call.db(), call.text("cardId"))); });
  router.add("export_token_csv",
             [](Call& call) -> Outcome { return text_outcome(export_token_csv(call.db(), call.text("cardId"))); });
}

}  // namespace velmora
