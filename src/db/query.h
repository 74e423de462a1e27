// The three statement shapes every query operation follows, and the row reader they share.
//
// Each call prepares its statement, binds ?1..?n, steps and finalizes; nothing is cached and no
// transaction is opened. Error texts are "{phrase}: {cause}" with the operation's own phrase
// (e.g. "查询卡片列表失败") and SQLite's message for the failing call, read before any other
// call on the connection; a column that breaks its type rule gives the statement's fixed cause.
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "db/sqlite.h"

namespace velmora::db {

// One positional parameter: text (bound with its byte length, copied), a 64-bit integer or NULL.
using Param = std::variant<std::nullptr_t, std::string_view, std::int64_t>;
using Params = std::initializer_list<Param>;

inline constexpr std::string_view kPrepareFailed = "准备查询失败";
inline constexpr std::string_view kReadRowFailed = "读取行失败";

inline std::string failure(std::string_view phrase, std::string_view cause) {
  return fmt::format("{}: {}", phrase, cause);
}

// Binds `params` to ?1..?n. A statement that takes another number of parameters fails (SQLite
// would silently leave missing ones NULL).
std::expected<void, std::string> bind_all(Statement& stmt, Params params);

// Reads the columns of the current row. The first failing read is kept; reads after it return
// empty values, so a row can be built in one expression and checked once.
class RowReader {
 public:
  explicit RowReader(const Statement& stmt) : stmt_(stmt) {}

  std::string text(int column) { return take(stmt_.column_text(column)); }
  // text without the copy: valid until the statement steps again.
  std::string_view text_view(int column) { return take(stmt_.column_text_view(column)); }
  std::optional<std::string> optional_text(int column) { return take(stmt_.column_optional_text(column)); }
  std::int64_t int64(int column) { return take(stmt_.column_int64(column)); }
  std::optional<std::int64_t> optional_int64(int column) { return take(stmt_.column_optional_int64(column)); }
  std::int32_t int32(int column) { return take(stmt_.column_int32(column)); }
  std::uint32_t uint32(int column) { return take(stmt_.column_uint32(column)); }

  // The first failure's cause, if any.
  const std::optional<std::string>& error() const { return error_; }

 private:
  template <class T>
  T take(std::expected<T, std::string>&& r) {
    if (r) return std::move(*r);
    if (!error_) error_ = std::move(r.error());
    return T{};
  }

  const Statement& stmt_;
  std::optional<std::string> error_;
};

// Builds Row from the current row: `read` is called as read(RowReader&) -> Row.
template <class Row, class Read>
std::expected<Row, std::string> read_row(const Statement& stmt, Read& read) {
  RowReader r(stmt);
  Row row = read(r);
  if (r.error()) return std::unexpected(*r.error());
  return row;
}

// Visits every row in order: `visit(row)` where row = read(RowReader&), after the row read
// cleanly. Prepare fails with "准备查询失败: {}", binding with "{phrase}: {}", a failing step (the
// first included) or column with "读取行失败: {}"; rows visited before a failure stay visited.
template <class Read, class Visit>
std::expected<void, std::string> query_each(sqlite3* conn, std::string_view sql, std::string_view phrase, Params params,
                                            Read read, Visit visit) {
  auto stmt = Statement::prepare(conn, sql);
  if (!stmt) return std::unexpected(failure(kPrepareFailed, stmt.error()));
  if (auto bound = bind_all(*stmt, params); !bound) return std::unexpected(failure(phrase, bound.error()));
  for (;;) {
    auto more = stmt->step();
    if (!more) return std::unexpected(failure(kReadRowFailed, more.error()));
    if (!*more) return {};
    auto row = read_row<std::invoke_result_t<Read&, RowReader&>>(*stmt, read);
    if (!row) return std::unexpected(failure(kReadRowFailed, row.error()));
    visit(std::move(*row));
  }
}

// List query, with the errors of query_each; on failure no row is returned.
template <class Row, class Read>
std::expected<std::vector<Row>, std::string> query_list(sqlite3* conn, std::string_view sql, std::string_view phrase,
                                                        Params params, Read read) {
  std::vector<Row> rows;
  auto done = query_each(conn, sql, phrase, params, read, [&](Row&& row) { rows.push_back(std::move(row)); });
  if (!done) return std::unexpected(std::move(done.error()));
  return rows;
}

// One-row query that may find nothing. Every failure gives "{phrase}: {}".
template <class Row, class Read>
std::expected<std::optional<Row>, std::string> query_optional(sqlite3* conn, std::string_view sql,
                                                              std::string_view phrase, Params params, Read read) {
  auto stmt = Statement::prepare(conn, sql);
  if (!stmt) return std::unexpected(failure(phrase, stmt.error()));
  if (auto bound = bind_all(*stmt, params); !bound) return std::unexpected(failure(phrase, bound.error()));
  auto found = stmt->step();
  if (!found) return std::unexpected(failure(phrase, found.error()));
  if (!*found) return std::optional<Row>();
  auto row = read_row<Row>(*stmt, read);
  if (!row) return std::unexpected(failure(phrase, row.error()));
  return std::optional<Row>(std::move(*row));
}

// One-row query over an aggregate, which always yields a row. Every failure gives "{phrase}: {}".
template <class Row, class Read>
std::expected<Row, std::string> query_one(sqlite3* conn, std::string_view sql, std::string_view phrase, Params params,
                                          Read read) {
  auto row = query_optional<Row>(conn, sql, phrase, params, std::move(read));
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::unexpected(failure(phrase, "query returned no rows"));
  return std::move(**row);
}

// Statement without result rows. Every failure, prepare included, gives "{phrase}: {}". The
// number of changed rows is not looked at.
std::expected<void, std::string> execute(sqlite3* conn, std::string_view sql, std::string_view phrase, Params params);

}  // namespace velmora::db
