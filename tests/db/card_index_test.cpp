/*
 * Tests the cards index table. upsert_card_index rewrites an existing card_id's fields without
 * touching the rows in chat_messages, memories, saves or token_usage that refer to it.
 * list_card_index orders newest last_saved_at first. A character_count that is NULL or negative
 * fails the whole list with a column-specific error.
 */
#include "db/card_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/memory_queries.h"
#include "db/save_queries.h"
#include "db_fixture.h"

namespace velmora::db {
namespace {

using ::testing::ElementsAre;
using CardIndexTest = DbFixture;

TEST_F(CardIndexTest, UpsertUpdatesInPlaceAndKeepsPlayData) {
  ASSERT_TRUE(upsert_card_index(conn, "c1", "旧名", "2026-01-01T00:00:00+00:00", "2026-01-02T00:00:00+00:00", 1));
  exec(
      "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES ('m', 'c1', 'user', 'hi', "
      "'t')");
  ASSERT_TRUE(insert_memory(conn, "c1", "stm", "remembered", "mod").has_value());
  ASSERT_TRUE(insert_save(conn, "s", "c1", "slot", "{}", 1).has_value());
  ASSERT_TRUE(insert_token_usage(conn, "c1", "m", "model", 1, 2).has_value());

  // Every column changes, including an earlier created_at, yet all four dependent tables still
  // hold c1's row, so the index row is updated rather than removed.
  ASSERT_TRUE(upsert_card_index(conn, "c1", "新名", "2025-12-31T00:00:00+00:00", "2026-01-03T00:00:00+00:00", 7));
  EXPECT_THAT(rows(conn, "SELECT * FROM cards"),
              ElementsAre("c1|新名|2025-12-31T00:00:00+00:00|2026-01-03T00:00:00+00:00|7"));
  for (const char* table : {"chat_messages", "memories", "saves", "token_usage"})
    EXPECT_THAT(rows(conn, std::string("SELECT count(*) FROM ") + table + " WHERE card_id = 'c1'"), ElementsAre("1"))
        << table;
}

TEST_F(CardIndexTest, ListsNewestFirst) {
  EXPECT_THAT(list_card_index(conn).value(), ElementsAre());
  ASSERT_TRUE(upsert_card_index(conn, "a", "A", "t0", "2026-01-01T00:00:00+00:00", 0));
  // 4294967295 is the largest u32 and must round-trip unchanged.
  ASSERT_TRUE(upsert_card_index(conn, "c", "C", "t0", "2026-01-03T00:00:00+00:00", 4294967295u));
  ASSERT_TRUE(upsert_card_index(conn, "b", "B", "t0", "2026-01-02T00:00:00.5+00:00", 2));
  EXPECT_THAT(list_card_index(conn).value(),
              ElementsAre(CardIndexRow{"c", "C", "t0", "2026-01-03T00:00:00+00:00", 4294967295u},
                          CardIndexRow{"b", "B", "t0", "2026-01-02T00:00:00.5+00:00", 2},
                          CardIndexRow{"a", "A", "t0", "2026-01-01T00:00:00+00:00", 0}));
}

TEST_F(CardIndexTest, BadCharacterCountFailsTheList) {
  add_card("good");
  for (const char* count : {"NULL", "-1"}) {
    // The bad row is deleted first so each pass inserts it fresh without clashing on card_id.
    exec(std::string("DELETE FROM cards WHERE card_id = 'bad'; INSERT INTO cards VALUES ('bad', 'n', 't', 't', ") +
         count + ")");
    auto list = list_card_index(conn);
    ASSERT_FALSE(list.has_value()) << count;
    EXPECT_EQ(list.error(),
              std::string("读取行失败: column 4 (character_count): expected INTEGER in u32 range, found ") +
                  (count == std::string("NULL") ? "NULL" : "INTEGER -1"));
  }
}

}  // namespace
}  // namespace velmora::db
