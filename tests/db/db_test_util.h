// Small helpers for reading a database in tests.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/sqlite.h"

namespace velmora::db {

// Every row of `sql` with its columns joined by "|" (NULL as "NULL").
inline std::vector<std::string> rows(sqlite3* conn, const std::string& sql) {
  std::vector<std::string> out;
  auto stmt = Statement::prepare(conn, sql);
  EXPECT_TRUE(stmt.has_value()) << sql << ": " << stmt.error();
  if (!stmt) return out;
  while (stmt->step().value_or(false)) {
    std::string row;
    int n = ::sqlite3_column_count(stmt->handle());
    for (int i = 0; i < n; ++i) {
      if (i > 0) row += '|';
      const unsigned char* text = ::sqlite3_column_text(stmt->handle(), i);
      row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }
    out.push_back(std::move(row));
  }
  return out;
}

// Runs `sql` and returns its error text, or "" on success.
inline std::string exec_error(sqlite3* conn, const std::string& sql) {
  auto done = exec_batch(conn, sql);
  return done ? std::string() : done.error();
}

}  // namespace velmora::db
