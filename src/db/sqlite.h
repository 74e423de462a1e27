// A thin wrapper over SQLite's C API. Every failure is returned as sqlite3_errmsg's text.
//
// Thread-safety: connections are opened without SQLite's own mutex, so a connection and every
// statement prepared on it (finalize included) may only be used while the caller holds the
// DbState lock that guards it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::db {

struct ConnectionCloser {
  void operator()(sqlite3* conn) const { ::sqlite3_close_v2(conn); }
};
// An owned connection; closed when destroyed.
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// sqlite3_errmsg of `conn` as a string.
std::string error_text(sqlite3* conn);

// One prepared statement. Move-only; finalized when destroyed.
class Statement {
 public:
  static std::expected<Statement, std::string> prepare(sqlite3* conn, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  // Parameters are numbered from 1 (?1 .. ?n).
  std::expected<void, std::string> bind_text(int index, std::string_view value);
  std::expected<void, std::string> bind_int64(int index, std::int64_t value);
  std::expected<void, std::string> bind_null(int index);
  std::expected<void, std::string> bind_optional_text(int index, const std::optional<std::string>& value);

  // true: a row is ready to be read; false: the statement is done.
  std::expected<bool, std::string> step();
  // Runs the statement to its end, ignoring any rows.
  std::expected<void, std::string> run();
  // Makes the statement ready to step again; the bindings stay.
  void reset();

  // The number of parameters the statement takes (its largest ?n).
  int parameter_count() const { return ::sqlite3_bind_parameter_count(stmt_); }

  // Strict column reads of the current row; columns are numbered from 0. The storage class is
  // checked before any conversion: text takes TEXT that is well-formed UTF-8, integers take
  // INTEGER (i32 and u32 within their range), optional reads also take NULL. Anything else fails
  // with the one cause text "column {i} ({name}): expected {what}, found {found}", e.g.
  // "column 4 (character_count): expected INTEGER, found NULL".
  bool column_is_null(int column) const;
  std::expected<std::string, std::string> column_text(int column) const;
  // column_text without the copy: valid until the next step, reset or finalize.
  std::expected<std::string_view, std::string> column_text_view(int column) const;
  std::expected<std::optional<std::string>, std::string> column_optional_text(int column) const;
  std::expected<std::int64_t, std::string> column_int64(int column) const;
  std::expected<std::optional<std::int64_t>, std::string> column_optional_int64(int column) const;
  std::expected<std::int32_t, std::string> column_int32(int column) const;
  std::expected<std::uint32_t, std::string> column_uint32(int column) const;
  std::expected<double, std::string> column_double(int column) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  friend std::expected<void, std::string> exec_batch(sqlite3* conn, std::string_view sql);
  Statement(sqlite3* conn, sqlite3_stmt* stmt) : conn_(conn), stmt_(stmt) {}
  std::expected<void, std::string> check_bind(int rc) const;
  std::string column_error(int column, std::string_view expected, std::string_view found) const;
  std::expected<std::int64_t, std::string> column_int_in(int column, std::string_view expected, std::int64_t lo,
                                                         std::int64_t hi) const;

  sqlite3* conn_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// Prepares and steps every statement of `sql` once, in order, ignoring returned rows. Not a
// transaction: statements before a failing one stay applied.
std::expected<void, std::string> exec_batch(sqlite3* conn, std::string_view sql);

}  // namespace velmora::db
