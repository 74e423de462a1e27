/*
 * Tests the strict column readers of Statement and the query helpers built on them. read_one
 * applies one reader to a single-row select and renders the value or the error as text, so a table
 * of cases can compare strings. Other tests check that query_list, query_optional and execute
 * verify the parameter count, and that each query function reports failures under its own prefix.
 * One more checks that text with embedded NUL bytes survives a save round trip.
 */
#include <gtest/gtest.h>

#include "db/card_index.h"
#include "db/query.h"
#include "db/save_queries.h"
#include "db_fixture.h"

namespace velmora::db {
namespace {

using StatementTest = DbFixture;

// One enumerator per Statement column reader that read_one can apply.
enum class Read { kText, kOptionalText, kInt64, kOptionalInt64, kInt32, kUint32 };

// The value of `read` applied to the one row of `select`, rendered as text, or the error cause.
std::string read_one(sqlite3* conn, const std::string& select, Read read) {
  auto stmt = Statement::prepare(conn, select);
  if (!stmt) return "prepare: " + stmt.error();
  if (stmt->step() != true) return "no row";
  // The branch is chosen at compile time from the reader's value type: text as is, an empty
  // optional as none, integers through to_string.
  auto show = [](const auto& r) -> std::string {
    if (!r) return "error: " + r.error();
    const auto& v = *r;
    using V = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<V, std::string>)
      return v;
    else if constexpr (std::is_same_v<V, std::optional<std::string>>)
      return v ? *v : "none";
    else if constexpr (std::is_same_v<V, std::optional<std::int64_t>>)
      return v ? std::to_string(*v) : "none";
    else
      return std::to_string(v);
  };
  switch (read) {
    case Read::kText:
      return show(stmt->column_text(0));
    case Read::kOptionalText:
      return show(stmt->column_optional_text(0));
    case Read::kInt64:
      return show(stmt->column_int64(0));
    case Read::kOptionalInt64:
      return show(stmt->column_optional_int64(0));
    case Read::kInt32:
      return show(stmt->column_int32(0));
    case Read::kUint32:
      return show(stmt->column_uint32(0));
  }
  // Reached only for a value outside the enumerators.
  return "";
}

TEST_F(StatementTest, StrictColumnReads) {
  struct Case {
    Read read;
    const char* value;  // an SQL expression, stored in an untyped column
    std::string expected;
  };
  const std::string text = "error: column 0 (v): expected TEXT, found ";
  const std::string i64 = "error: column 0 (v): expected INTEGER, found ";
  const std::string i32 = "error: column 0 (v): expected INTEGER in i32 range, found ";
  const std::string u32 = "error: column 0 (v): expected INTEGER in u32 range, found ";
  // No reader converts between storage classes, so neither '5' nor 5.0 reads as an integer. The
  // 32-bit readers also check range and quote the value: 2147483648 is one past the int32 maximum
  // and 4294967296 one past the uint32 maximum.
  const Case cases[] = {
      {Read::kText, "'中文'", "中文"},
      {Read::kText, "NULL", text + "NULL"},
      {Read::kText, "5", text + "INTEGER"},
      {Read::kText, "2.5", text + "REAL"},
      {Read::kText, "x'41'", text + "BLOB"},
      {Read::kText, "CAST(x'41ff' AS TEXT)", text + "ill-formed UTF-8"},
      {Read::kText, "CAST(x'eda080' AS TEXT)", text + "ill-formed UTF-8"},  // a surrogate
      {Read::kOptionalText, "NULL", "none"},
      {Read::kOptionalText, "''", ""},
      {Read::kOptionalText, "5", text + "INTEGER"},
      {Read::kOptionalText, "x'41'", text + "BLOB"},
      {Read::kInt64, "-9223372036854775808", "-9223372036854775808"},
      {Read::kInt64, "NULL", i64 + "NULL"},
      {Read::kInt64, "'5'", i64 + "TEXT"},
      {Read::kInt64, "5.0", i64 + "REAL"},
      {Read::kInt64, "x'05'", i64 + "BLOB"},
      {Read::kOptionalInt64, "NULL", "none"},
      {Read::kOptionalInt64, "7", "7"},
      {Read::kOptionalInt64, "'7'", i64 + "TEXT"},
      {Read::kInt32, "-2147483648", "-2147483648"},
      {Read::kInt32, "2147483648", i32 + "INTEGER 2147483648"},
      {Read::kInt32, "NULL", i32 + "NULL"},
      {Read::kUint32, "4294967295", "4294967295"},
      {Read::kUint32, "4294967296", u32 + "INTEGER 4294967296"},
      {Read::kUint32, "-1", u32 + "INTEGER -1"},
      {Read::kUint32, "'1'", u32 + "TEXT"},
  };
  // A column with no declared type keeps each value in the storage class it was inserted with, so
  // '5' stays TEXT and 5.0 stays REAL.
  exec("CREATE TABLE loose (v)");
  for (const auto& c : cases) {
    exec(std::string("DELETE FROM loose; INSERT INTO loose VALUES (") + c.value + ")");
    EXPECT_EQ(read_one(conn, "SELECT v FROM loose", c.read), c.expected) << c.value;
  }
}

TEST_F(StatementTest, ShapesReportTheirPhase) {
  // With the tables gone every statement fails to prepare, and each function reports this under
  // its own prefix.
  exec("DROP TABLE saves; DROP TABLE cards");
  EXPECT_EQ(list_card_index(conn).error(), "准备查询失败: no such table: cards");
  EXPECT_EQ(get_save(conn, "s").error(), "查询存档失败: no such table: saves");
  EXPECT_EQ(insert_save(conn, "s", "c", "slot", "{}", 0).error(), "插入存档失败: no such table: saves");
}

TEST_F(StatementTest, ParameterCountMustMatch) {
  auto read = [](RowReader& r) { return r.text(0); };
  // The parameter count is checked against the statement before any row is read: too few, too
  // many, and none where one is needed.
  EXPECT_EQ(query_list<std::string>(conn, "SELECT ?1 || ?2", "查询失败", {"a"}, read).error(),
            "查询失败: wrong number of parameters: got 1, needed 2");
  EXPECT_EQ(query_optional<std::string>(conn, "SELECT ?1", "查询失败", {"a", "b"}, read).error(),
            "查询失败: wrong number of parameters: got 2, needed 1");
  EXPECT_EQ(execute(conn, "DELETE FROM cards WHERE card_id = ?1", "删除失败", {}).error(),
            "删除失败: wrong number of parameters: got 0, needed 1");
}

TEST_F(StatementTest, ListQueryFailsOnAnyStepOrColumn) {
  // In the first query the error comes from the step itself and carries the row-reading prefix,
  // not the caller-supplied one.
  auto read = [](RowReader& r) { return r.int64(0); };
  // The very first step fails.
  EXPECT_EQ(query_list<std::int64_t>(conn, "SELECT abs(-9223372036854775807 - 1)", "查询失败", {}, read).error(),
            "读取行失败: integer overflow");
  // The second row breaks its column's type: the first row is dropped too.
  exec("CREATE TABLE loose (v); INSERT INTO loose VALUES (1), (NULL)");
  // A failure on any row fails the whole list, so the good first row is not returned either.
  EXPECT_EQ(query_list<std::int64_t>(conn, "SELECT v FROM loose ORDER BY rowid", "查询失败", {}, read).error(),
            "读取行失败: column 0 (v): expected INTEGER, found NULL");
}

TEST_F(StatementTest, TextBindsAndReadsWithEmbeddedNul) {
  add_card("c");
  std::string snapshot("a\0b", 3);
  // Lengths are explicit, 6 bytes for the slot name and 3 for the snapshot, so the NULs are part
  // of the values.
  ASSERT_TRUE(insert_save(conn, "s", "c", std::string("slot\0x", 6), snapshot, 0).has_value());
  auto save = get_save(conn, "s");
  ASSERT_TRUE(save.has_value() && save->has_value());
  EXPECT_EQ((*save)->slot_name, std::string("slot\0x", 6));
  EXPECT_EQ((*save)->snapshot_data, snapshot);
}

}  // namespace
}  // namespace velmora::db
