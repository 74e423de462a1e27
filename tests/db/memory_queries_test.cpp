/*
 * Tests the memory queries on a set-up database. insert_memory stores its source argument in a
 * column chosen by memory type and returns a 36-character id. Lookups read a NULL source back as
 * an empty string. The STM helpers count, list oldest first and delete per card and type.
 */
#include "db/memory_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db_fixture.h"

namespace velmora::db {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using MemoryQueriesTest = DbFixture;

TEST_F(MemoryQueriesTest, InsertFillsTheTypesOwnColumns) {
  add_card("c");
  struct Case {
    const char* type;
    const char* source;
    // memory_type|source_module_id|consolidated_from|promoted_from|promoted_at = created_at
    std::string columns;
  };
  // stm puts the source in source_module_id, ltm in consolidated_from, and cm in promoted_from
  // with promoted_at equal to created_at; the other two source columns stay NULL.
  const Case cases[] = {
      {"stm", "mod", "stm|mod|NULL|NULL|NULL"},
      {"ltm", R"(["a","b"])", R"(ltm|NULL|["a","b"]|NULL|NULL)"},
      {"cm", "ltm-id", "cm|NULL|NULL|ltm-id|1"},
      {"stm", "", "stm||NULL|NULL|NULL"},  // an empty source is '', not NULL
  };
  for (const auto& c : cases) {
    auto id = insert_memory(conn, "c", c.type, "内容", c.source);
    ASSERT_TRUE(id.has_value()) << id.error();
    EXPECT_EQ(id->size(), 36u);
    EXPECT_THAT(rows(conn,
                     "SELECT memory_type, source_module_id, consolidated_from, promoted_from, "
                     "promoted_at = created_at FROM memories WHERE id = '" +
                         *id + "'"),
                ElementsAre(c.columns));
    EXPECT_THAT(get_memory_by_id(conn, *id).value(), Optional(MemoryLookupRow{"c", c.type, "内容", c.source}));
  }
}

TEST_F(MemoryQueriesTest, InsertErrors) {
  add_card("c");
  // Type names match exactly, so upper case and empty are rejected, and an unknown card fails on
  // the foreign key; none of these leaves a row.
  EXPECT_EQ(insert_memory(conn, "c", "STM", "x", "").error(), "未知的记忆类型: STM");
  EXPECT_EQ(insert_memory(conn, "c", "", "x", "").error(), "未知的记忆类型: ");
  EXPECT_EQ(insert_memory(conn, "nobody", "stm", "x", "").error(), "插入记忆失败: FOREIGN KEY constraint failed");
  EXPECT_THAT(rows(conn, "SELECT count(*) FROM memories"), ElementsAre("0"));
}

TEST_F(MemoryQueriesTest, SourceInfoOfNullIsEmpty) {
  add_card("c");
  // Rows planted by hand leave every source column NULL.
  exec(
      "INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES "
      "('s', 'c', 'stm', 'a', 't1'), ('l', 'c', 'ltm', 'b', 't2'), ('m', 'c', 'cm', 'c', 't3')");
  for (const char* type : {"stm", "ltm", "cm"}) {
    auto list = list_memories_by_type(conn, "c", type);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().source_info, "") << type;
  }
  EXPECT_THAT(get_memory_by_id(conn, "l").value(), Optional(MemoryLookupRow{"c", "ltm", "b", ""}));
  EXPECT_EQ(get_memory_by_id(conn, "missing").value(), std::nullopt);
}

TEST_F(MemoryQueriesTest, ListCountOldestAndDelete) {
  add_card("c");
  add_card("other");
  exec(
      "INSERT INTO memories (id, card_id, memory_type, content, source_module_id, created_at) VALUES "
      "('s3', 'c', 'stm', 'c3', 'm', 't3'), ('s1', 'c', 'stm', 'c1', 'm', 't1'), ('s5', 'c', 'stm', 'c5', 'm', 't5'),"
      "('s2', 'c', 'stm', 'c2', 'm', 't2'), ('s4', 'c', 'stm', 'c4', 'm', 't4'), ('x', 'other', 'stm', 'x', 'm', 't0'),"
      "('l1', 'c', 'ltm', 'l', NULL, 't9')");
  EXPECT_EQ(count_stm(conn, "c").value(), 5);
  EXPECT_EQ(count_stm(conn, "none").value(), 0);
  // The rows were planted out of order; oldest_stm sorts by created_at and takes the limit, and -1
  // gives all five. The other card's earlier t0 row never appears.
  EXPECT_THAT(oldest_stm(conn, "c", 3).value(),
              ElementsAre(StmRow{"s1", "c1", "t1"}, StmRow{"s2", "c2", "t2"}, StmRow{"s3", "c3", "t3"}));
  EXPECT_EQ(oldest_stm(conn, "c", -1).value().size(), 5u);
  EXPECT_THAT(list_memories_by_type(conn, "c", "ltm").value(), ElementsAre(MemoryRow{"l1", "l", "", "t9"}));
  EXPECT_THAT(list_memories_by_type(conn, "c", "cm").value(), ElementsAre());

  ASSERT_TRUE(delete_memories_by_type(conn, "c", "stm").has_value());
  // Deleting a type with no rows still succeeds; only c's stm rows go, leaving l1 and the other
  // card's x.
  ASSERT_TRUE(delete_memories_by_type(conn, "c", "cm").has_value());  // nothing to delete
  EXPECT_THAT(rows(conn, "SELECT id FROM memories ORDER BY id"), ElementsAre("l1", "x"));
}

}  // namespace
}  // namespace velmora::db
