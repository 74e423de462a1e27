/*
 * Tests the settings queries. get_all_settings loads every global_settings row into a SettingsMap,
 * and set_settings writes only the given keys inside one transaction. Transaction rolls back
 * whatever was done in its scope unless commit was called.
 */
#include "db/settings_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/transaction.h"
#include "db_fixture.h"

namespace velmora::db {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using SettingsQueriesTest = DbFixture;

TEST_F(SettingsQueriesTest, ReadsEveryRow) {
  EXPECT_THAT(get_all_settings(conn).value(), IsEmpty());
  // Keys compare case-sensitively, so theme and Theme are separate entries, and an empty value is
  // kept rather than dropped.
  exec("INSERT INTO global_settings VALUES ('theme', 'light'), ('Theme', 'x'), ('models', '')");
  EXPECT_EQ(get_all_settings(conn).value(), (SettingsMap{{"theme", "light"}, {"Theme", "x"}, {"models", ""}}));
}

TEST_F(SettingsQueriesTest, WritesGivenKeysOnly) {
  exec("INSERT INTO global_settings VALUES ('theme', 'dark'), ('other', 'kept')");
  ASSERT_TRUE(set_settings(conn, {{"theme", "light"}, {"language", "en-US"}}).has_value());
  // theme is overwritten and language is added, while other, not named in the call, is left alone.
  EXPECT_THAT(rows(conn, "SELECT key, value FROM global_settings ORDER BY key"),
              ElementsAre("language|en-US", "other|kept", "theme|light"));
}

TEST_F(SettingsQueriesTest, FailedSaveStoresNothing) {
  exec("INSERT INTO global_settings VALUES ('other', 'kept')");
  // Fails whichever pair comes third in the map's order, after two were written.
  exec(
      "CREATE TRIGGER t BEFORE INSERT ON global_settings WHEN (SELECT count(*) FROM global_settings) = 3 "
      "BEGIN SELECT RAISE(ABORT, 'boom'); END");
  SettingsMap five{{"a", "1"}, {"b", "2"}, {"theme", "light"}, {"language", "en-US"}, {"e", "5"}};
  EXPECT_EQ(set_settings(conn, five).error(), "保存设置失败: boom");
  // Only the row present before the call remains, because the two pairs written before the abort
  // were rolled back with it.
  EXPECT_THAT(rows(conn, "SELECT key, value FROM global_settings"), ElementsAre("other|kept"));
  EXPECT_NE(::sqlite3_get_autocommit(conn), 0);  // no transaction left open
}

TEST_F(SettingsQueriesTest, EmptyMapOpensNoTransaction) {
  exec("BEGIN");  // a BEGIN inside would fail
  // With nothing to write, set_settings succeeds without issuing BEGIN, so the open outer
  // transaction does not trip it.
  EXPECT_TRUE(set_settings(conn, {}).has_value());
  exec("ROLLBACK");
}

TEST_F(SettingsQueriesTest, BeginFailureIsReported) {
  exec("BEGIN");
  // set_settings begins its own transaction and reports a BEGIN failure under its usual prefix.
  EXPECT_EQ(set_settings(conn, {{"theme", "light"}}).error(),
            "保存设置失败: cannot start a transaction within a transaction");
  exec("ROLLBACK");
}

TEST_F(SettingsQueriesTest, BlobValueFailsTheRead) {
  exec("INSERT INTO global_settings VALUES ('theme', 'dark'), ('x', x'00')");
  // One BLOB value fails the whole read, and no partial map is returned.
  EXPECT_EQ(get_all_settings(conn).error(), "读取行失败: column 1 (value): expected TEXT, found BLOB");
}

TEST_F(SettingsQueriesTest, TransactionRollsBackUnlessCommitted) {
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx.has_value());
    exec("INSERT INTO global_settings VALUES ('a', '1')");
  }
  // Leaving the block without commit rolls the insert back.
  EXPECT_THAT(rows(conn, "SELECT key FROM global_settings"), ElementsAre());
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx.has_value());
    exec("INSERT INTO global_settings VALUES ('b', '2')");
    exec("ROLLBACK");  // as SQLite does by itself after some errors: nothing left to roll back
  }
  {
    auto tx = Transaction::begin(conn);
    ASSERT_TRUE(tx.has_value());
    exec("INSERT INTO global_settings VALUES ('c', '3')");
    ASSERT_TRUE(tx->commit().has_value());
  }
  // Only the committed c remains: a was rolled back on scope exit, b was rolled back by hand, and
  // the destructor coped with finding no transaction open.
  EXPECT_THAT(rows(conn, "SELECT key FROM global_settings"), ElementsAre("c"));
}

}  // namespace
}  // namespace velmora::db
