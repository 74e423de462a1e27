/*
 * Runs each transaction statement as a one-off prepared statement; conn_ goes null on commit or
 * move, so only a live, uncommitted transaction reaches the destructor's rollback.
 */
#include "db/transaction.h"

#include <utility>

namespace velmora::db {

namespace {

std::expected<void, std::string> exec(sqlite3* conn, const char* sql) {
  auto stmt = Statement::prepare(conn, sql);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  return stmt->run();
}

}  // namespace

std::expected<Transaction, std::string> Transaction::begin(sqlite3* conn) {
  if (auto begun = exec(conn, "BEGIN IMMEDIATE"); !begun) return std::unexpected(std::move(begun.error()));
  return Transaction(conn);
}

Transaction::Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() {
  // Autocommit reads 0 only while a transaction is still open, so a rollback SQLite already made
  // is not repeated.
  if (conn_ != nullptr && ::sqlite3_get_autocommit(conn_) == 0) (void)exec(conn_, "ROLLBACK");
}

std::expected<void, std::string> Transaction::commit() {
  if (auto done = exec(conn_, "COMMIT"); !done) return done;
  conn_ = nullptr;
  return {};
}

}  // namespace velmora::db
