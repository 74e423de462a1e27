/*
 * Exercises the save-slot and token-usage queries on the fixture database: each test registers a
 * card with add_card, writes through the query functions or raw SQL via exec, and reads results
 * through the query functions or through rows, which renders each row as pipe-joined text with
 * NULL spelled out. A failure comes back as the error side of the result, a fixed prefix followed
 * by the SQLite message.
 */
#include "db/save_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db_fixture.h"

namespace velmora::db {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using SaveQueriesTest = DbFixture;

TEST_F(SaveQueriesTest, InsertSaveBindsEachColumn) {
  add_card("c");
  // The snapshot is not valid JSON on purpose: it must be stored and returned byte for byte,
  // unparsed.
  ASSERT_TRUE(insert_save(conn, "s1", "c", "第一章", "not json {", 42).has_value());
  // saved_at is a time text, message_count the number, the snapshot verbatim; player_fields NULL.
  EXPECT_THAT(rows(conn,
                   "SELECT save_id, card_id, slot_name, typeof(message_count), message_count, snapshot_data, "
                   "player_fields, saved_at FROM saves"),
              ElementsAre(MatchesRegex(R"(s1\|c\|第一章\|integer\|42\|not json \{\|NULL\|)"
                                       R"(20[0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9:.]+\+00:00)")));
  auto save = get_save(conn, "s1").value();
  ASSERT_TRUE(save.has_value());
  EXPECT_EQ(save->snapshot_data, "not json {");
  EXPECT_EQ(save->message_count, 42);
  // get_save yields a result holding an optional, so an unknown id is a success with no row, not
  // an error.
  EXPECT_EQ(get_save(conn, "missing").value(), std::nullopt);
}

TEST_F(SaveQueriesTest, SavesListNewestFirst) {
  add_card("c");
  EXPECT_THAT(list_saves_of_card(conn, "c").value(), ElementsAre());
  // The rows go in as a, c, b, and the listing must come back by descending saved_at (t3, then t2,
  // then t1), not in insertion order.
  exec(
      "INSERT INTO saves (save_id, card_id, slot_name, saved_at, message_count, snapshot_data) VALUES "
      "('a', 'c', 'A', 't1', 1, '{}'), ('c', 'c', 'C', 't3', 3, '[]'), ('b', 'c', 'B', 't2', 2, 'x')");
  EXPECT_THAT(
      list_saves_of_card(conn, "c").value(),
      ElementsAre(SaveRow{"c", "C", "[]", "t3", 3}, SaveRow{"b", "B", "x", "t2", 2}, SaveRow{"a", "A", "{}", "t1", 1}));
}

TEST_F(SaveQueriesTest, TokenRows) {
  add_card("c");
  EXPECT_EQ(token_usage_totals(conn, "c").value(), (TokenTotals{0, 0}));
  EXPECT_THAT(list_token_usage(conn, "c").value(), ElementsAre());
  ASSERT_TRUE(insert_token_usage(conn, "c", "m1", "gpt", 10, 20).has_value());
  exec("UPDATE token_usage SET created_at = 't1'");
  // A negative count is stored and summed as is, so the totals become 10 + -1 = 9 input and 20 + 5
  // = 25 output.
  ASSERT_TRUE(insert_token_usage(conn, "c", "m2", "gpt", -1, 5).has_value());
  exec("UPDATE token_usage SET created_at = 't2' WHERE message_id = 'm2'");
  EXPECT_EQ(token_usage_totals(conn, "c").value(), (TokenTotals{9, 25}));
  EXPECT_THAT(list_token_usage(conn, "c").value(),
              ElementsAre(TokenUsageRow{"m2", "gpt", -1, 5, "t2"}, TokenUsageRow{"m1", "gpt", 10, 20, "t1"}));
  EXPECT_THAT(rows(conn, "SELECT cached_tokens, estimated_cost FROM token_usage WHERE message_id = 'm1'"),
              ElementsAre("NULL|0.0"));
}

TEST_F(SaveQueriesTest, NullModelFailsTheListButNotTheTotals) {
  add_card("c");
  exec(
      "INSERT INTO token_usage (card_id, message_id, model_id, input_tokens, output_tokens, created_at) "
      "VALUES ('c', 'm', NULL, 3, 4, 't')");
  // The list reads model_id as required text, so one NULL fails the whole list, while the totals
  // read only the token columns.
  EXPECT_EQ(list_token_usage(conn, "c").error(), "读取行失败: column 1 (model_id): expected TEXT, found NULL");
  EXPECT_EQ(token_usage_totals(conn, "c").value(), (TokenTotals{3, 4}));
}

TEST_F(SaveQueriesTest, Errors) {
  add_card("c");
  EXPECT_EQ(insert_save(conn, "s", "nobody", "slot", "{}", 0).error(), "插入存档失败: FOREIGN KEY constraint failed");
  EXPECT_EQ(insert_token_usage(conn, "nobody", "m", "gpt", 1, 1).error(),
            "插入Token记录失败: FOREIGN KEY constraint failed");
  // INT64_MAX plus 1 overflows SQLite's sum(), which raises an error instead of wrapping.
  exec(
      "INSERT INTO token_usage (card_id, input_tokens, output_tokens, created_at) VALUES "
      "('c', 9223372036854775807, 0, 't'), ('c', 1, 0, 't')");
  EXPECT_EQ(token_usage_totals(conn, "c").error(), "查询Token用量失败: integer overflow");
}

}  // namespace
}  // namespace velmora::db
