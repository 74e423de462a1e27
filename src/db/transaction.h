// One explicit write transaction on a connection.
//
// Thread-safety: as the connection's; use it only while holding the DbState lock that guards the
// connection, and destroy it before releasing that lock.
#pragma once

#include <expected>
#include <string>

#include "db/sqlite.h"

namespace velmora::db {

// BEGIN IMMEDIATE on creation, COMMIT on commit(). Destroyed without a successful commit, it
// rolls back, but only while SQLite reports a transaction open: after SQLITE_FULL, IOERR, BUSY,
// NOMEM or INTERRUPT SQLite may already have rolled back on its own. A failing ROLLBACK is
// ignored, so the caller's first error text is never replaced.
class Transaction {
 public:
  // Fails with SQLite's text for BEGIN.
  static std::expected<Transaction, std::string> begin(sqlite3* conn);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  // Fails with SQLite's text for COMMIT; the transaction then rolls back when destroyed.
  std::expected<void, std::string> commit();

 private:
  explicit Transaction(sqlite3* conn) : conn_(conn) {}
  sqlite3* conn_;  // null once committed or moved from
};

}  // namespace velmora::db
