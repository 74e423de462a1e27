/*
 * Tests the thin sqlite3 wrappers on an in-memory database. Statement prepares SQL, binds
 * parameters by 1-based index, runs or steps through rows and reads columns strictly by type.
 * exec_batch runs a script of several statements.
 */
#include "db/sqlite.h"

#include <gtest/gtest.h>

namespace velmora::db {
namespace {

Connection memory_db() {
  sqlite3* raw = nullptr;
  ::sqlite3_open(":memory:", &raw);
  return Connection(raw);
}

TEST(Statement, BindStepAndRead) {
  Connection conn = memory_db();
  ASSERT_TRUE(exec_batch(conn.get(), "CREATE TABLE t (a TEXT, b INTEGER, c REAL);").has_value());
  auto insert = Statement::prepare(conn.get(), "INSERT INTO t VALUES (?1, ?2, ?3)");
  ASSERT_TRUE(insert.has_value());
  // The view is 5 bytes: 3 for 中, then a NUL, then x. Binding by length keeps the NUL, as the
  // read-back checks.
  ASSERT_TRUE(insert->bind_text(1, std::string_view("中\0x", 5)).has_value());
  ASSERT_TRUE(insert->bind_int64(2, INT64_MIN).has_value());
  ASSERT_TRUE(insert->bind_null(3).has_value());
  ASSERT_TRUE(insert->run().has_value());
  insert->reset();
  ASSERT_TRUE(insert->bind_optional_text(1, std::nullopt).has_value());
  ASSERT_TRUE(insert->run().has_value());

  auto select = Statement::prepare(conn.get(), "SELECT a, b, c FROM t ORDER BY rowid");
  ASSERT_TRUE(select.has_value());
  // step yields true while a row is available and false once the rows are exhausted.
  ASSERT_EQ(select->step(), true);
  EXPECT_EQ(select->column_text(0), std::string("中\0x", 5));
  EXPECT_EQ(select->column_int64(1), INT64_MIN);
  // The optional readers return nullopt for NULL instead of failing.
  EXPECT_EQ(select->column_optional_int64(2).value(), std::nullopt);
  ASSERT_EQ(select->step(), true);
  EXPECT_EQ(select->column_optional_text(0).value(), std::nullopt);
  EXPECT_EQ(select->step(), false);
}

TEST(Statement, Errors) {
  Connection conn = memory_db();
  auto bad = Statement::prepare(conn.get(), "SELEC 1");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "near \"SELEC\": syntax error");

  auto select = Statement::prepare(conn.get(), "SELECT NULL AS n, 'x' AS s");
  ASSERT_EQ(select->step(), true);
  // A type error names the column index, its name, the expected type and the one found.
  EXPECT_EQ(select->column_text(0).error(), "column 0 (n): expected TEXT, found NULL");
  EXPECT_EQ(select->column_int64(1).error(), "column 1 (s): expected INTEGER, found TEXT");
  auto fresh = Statement::prepare(conn.get(), "SELECT ?1");
  EXPECT_EQ(fresh->bind_text(5, "x").error(), "column index out of range");

  // exec_batch stops at the first failing statement and returns its message; nothing already run
  // is rolled back.
  EXPECT_EQ(exec_batch(conn.get(), "CREATE TABLE a (x); CREATE TABLE a (x); CREATE TABLE b (x);").error(),
            "table a already exists");
  auto kept = Statement::prepare(conn.get(), "SELECT count(*) FROM sqlite_master WHERE name IN ('a', 'b')");
  ASSERT_EQ(kept->step(), true);
  EXPECT_EQ(kept->column_int64(0), 1);  // not a transaction: a stays, b was never tried
}

}  // namespace
}  // namespace velmora::db
