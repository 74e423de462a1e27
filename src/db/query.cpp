/*
 * Binds positional parameters and runs statements that return no rows; the header's row-reading
 * templates share bind_all.
 */
#include "db/query.h"

namespace velmora::db {

std::expected<void, std::string> bind_all(Statement& stmt, Params params) {
  int wanted = stmt.parameter_count();
  // Checking the count up front turns a missing or extra argument into an error instead of a
  // silent NULL.
  if (static_cast<std::size_t>(wanted) != params.size())
    return std::unexpected(fmt::format("wrong number of parameters: got {}, needed {}", params.size(), wanted));
  int index = 1;
  for (const Param& p : params) {
    std::expected<void, std::string> bound;
    // The nullptr alternative falls through to bind_null.
    if (const auto* text = std::get_if<std::string_view>(&p))
      bound = stmt.bind_text(index, *text);
    else if (const auto* number = std::get_if<std::int64_t>(&p))
      bound = stmt.bind_int64(index, *number);
    else
      bound = stmt.bind_null(index);
    if (!bound) return bound;
    ++index;
  }
  return {};
}

std::expected<void, std::string> execute(sqlite3* conn, std::string_view sql, std::string_view phrase, Params params) {
  auto stmt = Statement::prepare(conn, sql);
  // Unlike query_each, a prepare failure here carries the caller's phrase.
  if (!stmt) return std::unexpected(failure(phrase, stmt.error()));
  if (auto bound = bind_all(*stmt, params); !bound) return std::unexpected(failure(phrase, bound.error()));
  if (auto done = stmt->run(); !done) return std::unexpected(failure(phrase, done.error()));
  return {};
}

}  // namespace velmora::db
