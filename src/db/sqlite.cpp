/*
 * Thin wrappers over the SQLite C API that turn result codes into std::expected carrying SQLite's
 * message. Statement owns one prepared statement and finalizes it on destruction or
 * move-assignment; bind, step and column calls go to that handle, and each error text is read from
 * the connection right after the failing call. Column readers check the stored type before
 * converting, so SQLite's implicit text-number conversions never happen unnoticed. exec_batch runs
 * a multi-statement script one statement at a time through Statement.
 */
#include "db/sqlite.h"

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "util/utf8.h"

namespace velmora::db {

namespace {

// SQLITE_NULL has no case of its own and is covered by the default.
const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}

}  // namespace

std::string error_text(sqlite3* conn) {
  const char* msg = ::sqlite3_errmsg(conn);
  // A null message pointer is reported as out of memory.
  return msg != nullptr ? std::string(msg) : std::string("out of memory");
}

std::expected<Statement, std::string> Statement::prepare(sqlite3* conn, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in `sql` is compiled, since the tail is not asked for; scripts go
  // through exec_batch.
  int rc = ::sqlite3_prepare_v2(conn, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    // The message is read before finalize, which does nothing on the null statement a failed
    // prepare leaves.
    std::string err = error_text(conn);
    ::sqlite3_finalize(stmt);
    return std::unexpected(std::move(err));
  }
  return Statement(conn, stmt);
}

// The moved-from object keeps conn_ but a null stmt_, so its destructor's finalize does nothing.
Statement::Statement(Statement&& other) noexcept : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    ::sqlite3_finalize(stmt_);
    conn_ = other.conn_;
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { ::sqlite3_finalize(stmt_); }

std::expected<void, std::string> Statement::check_bind(int rc) const {
  if (rc == SQLITE_OK) return {};
  return std::unexpected(error_text(conn_));
}

std::expected<void, std::string> Statement::bind_text(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need only live through this call;
  // the length is given in bytes, so embedded zero bytes are kept.
  return check_bind(::sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

std::expected<void, std::string> Statement::bind_int64(int index, std::int64_t value) {
  return check_bind(::sqlite3_bind_int64(stmt_, index, value));
}

std::expected<void, std::string> Statement::bind_null(int index) {
  return check_bind(::sqlite3_bind_null(stmt_, index));
}

std::expected<void, std::string> Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
  return value ? bind_text(index, *value) : bind_null(index);
}

std::expected<bool, std::string> Statement::step() {
  int rc = ::sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(error_text(conn_));
}

// Result rows, if any, are stepped through and discarded.
std::expected<void, std::string> Statement::run() {
  while (true) {
    auto more = step();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
  }
}

void Statement::reset() { ::sqlite3_reset(stmt_); }

std::string Statement::column_error(int column, std::string_view expected, std::string_view found) const {
  const char* name = ::sqlite3_column_name(stmt_, column);
  return fmt::format("column {} ({}): expected {}, found {}", column, name ? name : "", expected, found);
}

bool Statement::column_is_null(int column) const { return ::sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::expected<std::string_view, std::string> Statement::column_text_view(int column) const {
  int type = ::sqlite3_column_type(stmt_, column);
  // Checking the type first keeps sqlite3_column_text from converting an INTEGER or REAL into
  // text.
  if (type != SQLITE_TEXT) return std::unexpected(column_error(column, "TEXT", type_name(type)));
  const unsigned char* text = ::sqlite3_column_text(stmt_, column);
  // A null pointer for a TEXT value means SQLite ran out of memory producing it.
  if (text == nullptr) return std::unexpected(error_text(conn_));
  // sqlite3_column_bytes is called after sqlite3_column_text so the length matches the pointer
  // just returned.
  std::string_view value(reinterpret_cast<const char*>(text),
                         static_cast<std::size_t>(::sqlite3_column_bytes(stmt_, column)));
  if (!util::is_valid_utf8(value)) return std::unexpected(column_error(column, "TEXT", "ill-formed UTF-8"));
  return value;
}

std::expected<std::string, std::string> Statement::column_text(int column) const {
  auto value = column_text_view(column);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::string(*value);
}

std::expected<std::optional<std::string>, std::string> Statement::column_optional_text(int column) const {
  // A non-NULL value of another type still fails in column_text.
  if (column_is_null(column)) return std::optional<std::string>();
  return column_text(column);
}

std::expected<std::int64_t, std::string> Statement::column_int64(int column) const {
  int type = ::sqlite3_column_type(stmt_, column);
  // REAL and TEXT values are rejected rather than converted.
  if (type != SQLITE_INTEGER) return std::unexpected(column_error(column, "INTEGER", type_name(type)));
  return static_cast<std::int64_t>(::sqlite3_column_int64(stmt_, column));
}

std::expected<std::optional<std::int64_t>, std::string> Statement::column_optional_int64(int column) const {
  if (column_is_null(column)) return std::optional<std::int64_t>();
  return column_int64(column);
}

std::expected<std::int64_t, std::string> Statement::column_int_in(int column, std::string_view expected,
                                                                  std::int64_t lo, std::int64_t hi) const {
  int type = ::sqlite3_column_type(stmt_, column);
  // For example, column_int32 on a stored 3000000000 fails with "found INTEGER 3000000000", and
  // column_uint32 on -1 fails the same way.
  if (type != SQLITE_INTEGER) return std::unexpected(column_error(column, expected, type_name(type)));
  std::int64_t v = ::sqlite3_column_int64(stmt_, column);
  if (v < lo || v > hi) return std::unexpected(column_error(column, expected, fmt::format("INTEGER {}", v)));
  return v;
}

std::expected<std::int32_t, std::string> Statement::column_int32(int column) const {
  using L = std::numeric_limits<std::int32_t>;
  auto v = column_int_in(column, "INTEGER in i32 range", L::min(), L::max());
  if (!v) return std::unexpected(std::move(v.error()));
  return static_cast<std::int32_t>(*v);
}

std::expected<std::uint32_t, std::string> Statement::column_uint32(int column) const {
  auto v = column_int_in(column, "INTEGER in u32 range", 0, std::numeric_limits<std::uint32_t>::max());
  if (!v) return std::unexpected(std::move(v.error()));
  return static_cast<std::uint32_t>(*v);
}

std::expected<double, std::string> Statement::column_double(int column) const {
  int type = ::sqlite3_column_type(stmt_, column);
  // INTEGER is accepted too and converted by SQLite; TEXT and BLOB are rejected.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
    return std::unexpected(column_error(column, "REAL", type_name(type)));
  return ::sqlite3_column_double(stmt_, column);
}

std::expected<void, std::string> exec_batch(sqlite3* conn, std::string_view sql) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Each pass compiles one statement starting at `next` and sets `tail` to where the following
    // one begins.
    if (::sqlite3_prepare_v2(conn, next, static_cast<int>(end - next), &raw, &tail) != SQLITE_OK) {
      std::string err = error_text(conn);
      ::sqlite3_finalize(raw);
      return std::unexpected(std::move(err));
    }
    next = tail;
    if (raw == nullptr) continue;  // only white space or a comment was left
    Statement stmt(conn, raw);
    // Statements already run stay applied when a later one fails, since nothing here wraps the
    // script in a transaction.
    if (auto done = stmt.run(); !done) return done;
  }
  return {};
}

}  // namespace velmora::db
