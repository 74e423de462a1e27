/*
 * Checks init_database against files in a fresh temporary directory. It covers the six tables with
 * their exact columns, indexes, foreign keys and CHECK rules, WAL journaling and foreign-key
 * enforcement, and rows surviving a reopen. It also covers the migration that adds
 * generated_images to an older chat_messages and the messages for failed opens and migrations.
 * SchemaTest gives each test its own directory and a data.db path in it, and open runs
 * init_database on that path. Some tests build the file first with a raw sqlite3_open, close it,
 * then open it through init_database.
 */
#include "db/schema.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db_test_util.h"
#include "support/temp_dir.h"

namespace velmora::db {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct SchemaTest : ::testing::Test {
  testing::TempDir dir;
  std::string path = dir / "data.db";

  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in void functions.
  // On failure it returns an empty Connection, so the test goes on and fails at its next check.
  Connection open() {
    auto conn = init_database(path);
    EXPECT_TRUE(conn.has_value()) << conn.error();
    return conn ? std::move(*conn) : Connection();
  }
};

TEST_F(SchemaTest, FreshTables) {
  Connection conn = open();
  // cid|name|type|notnull|default|pk
  struct Table {
    const char* name;
    std::vector<std::string> columns;
  };
  const Table tables[] = {
      {"cards",
       {"0|card_id|TEXT|0|NULL|1", "1|card_name|TEXT|1|NULL|0", "2|created_at|TEXT|1|NULL|0",
        "3|last_saved_at|TEXT|1|NULL|0", "4|character_count|INTEGER|0|0|0"}},
      {"chat_messages",
       {"0|message_id|TEXT|0|NULL|1", "1|card_id|TEXT|1|NULL|0", "2|role|TEXT|1|NULL|0", "3|content|TEXT|1|NULL|0",
        "4|raw_content|TEXT|0|NULL|0", "5|active_character_id|TEXT|0|NULL|0", "6|input_tokens|INTEGER|0|0|0",
        "7|output_tokens|INTEGER|0|0|0", "8|cached_tokens|INTEGER|0|NULL|0", "9|created_at|TEXT|1|NULL|0",
        "10|is_edited|INTEGER|0|0|0", "11|generated_images|TEXT|0|NULL|0"}},
      {"memories",
       {"0|id|TEXT|0|NULL|1", "1|card_id|TEXT|1|NULL|0", "2|memory_type|TEXT|1|NULL|0", "3|content|TEXT|1|NULL|0",
        "4|source_module_id|TEXT|0|NULL|0", "5|consolidated_from|TEXT|0|NULL|0", "6|promoted_from|TEXT|0|NULL|0",
        "7|promoted_at|TEXT|0|NULL|0", "8|sort_order|INTEGER|0|0|0", "9|created_at|TEXT|1|NULL|0"}},
      {"saves",
       {"0|save_id|TEXT|0|NULL|1", "1|card_id|TEXT|1|NULL|0", "2|slot_name|TEXT|1|NULL|0", "3|saved_at|TEXT|1|NULL|0",
        "4|message_count|INTEGER|0|0|0", "5|player_fields|TEXT|0|NULL|0", "6|snapshot_data|TEXT|1|NULL|0"}},
      {"token_usage",
       {"0|id|INTEGER|0|NULL|1", "1|card_id|TEXT|1|NULL|0", "2|message_id|TEXT|0|NULL|0",
        "3|input_tokens|INTEGER|1|0|0", "4|output_tokens|INTEGER|1|0|0", "5|cached_tokens|INTEGER|0|NULL|0",
        "6|model_id|TEXT|0|NULL|0", "7|estimated_cost|REAL|0|0.0|0", "8|created_at|TEXT|1|NULL|0"}},
      {"global_settings", {"0|key|TEXT|0|NULL|1", "1|value|TEXT|1|NULL|0"}},
  };
  for (const auto& t : tables)
    EXPECT_THAT(rows(conn.get(), std::string("PRAGMA table_info(") + t.name + ")"), ElementsAreArray(t.columns))
        << t.name;
  // sqlite_sequence sits between token_usage and global_settings because SQLite creates it along
  // with the first AUTOINCREMENT table, so this list also pins the order in which the tables are
  // created.
  EXPECT_THAT(
      rows(conn.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
      ElementsAre("cards", "chat_messages", "memories", "saves", "token_usage", "sqlite_sequence", "global_settings"));
  // sql IS NOT NULL leaves out the automatic indexes SQLite makes for TEXT primary keys, keeping
  // only the explicitly created ones.
  EXPECT_THAT(
      rows(conn.get(),
           "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"),
      ElementsAre("idx_chat_messages_card_id|chat_messages", "idx_chat_messages_created_at|chat_messages",
                  "idx_memories_card_type|memories", "idx_saves_card_id|saves", "idx_token_usage_card_id|token_usage"));
  // Column order inside the composite indexes matters: card_id leads, so lookups by card alone can
  // use them too.
  EXPECT_THAT(rows(conn.get(), "SELECT name FROM pragma_index_info('idx_chat_messages_created_at')"),
              ElementsAre("card_id", "created_at"));
  EXPECT_THAT(rows(conn.get(), "SELECT name FROM pragma_index_info('idx_memories_card_type')"),
              ElementsAre("card_id", "memory_type"));
  // Every child table must point card_id at cards.card_id with ON DELETE CASCADE, which the
  // Cascades test relies on.
  for (const char* child : {"chat_messages", "memories", "saves", "token_usage"}) {
    // table|from|to|on_update|on_delete
    EXPECT_THAT(rows(conn.get(), std::string("SELECT \"table\", \"from\", \"to\", on_update, on_delete "
                                             "FROM pragma_foreign_key_list('") +
                                     child + "')"),
                ElementsAre("cards|card_id|card_id|NO ACTION|CASCADE"))
        << child;
  }
  EXPECT_THAT(rows(conn.get(), "PRAGMA journal_mode"), ElementsAre("wal"));
  // foreign_keys is a per-connection setting, so 1 here shows that init_database switched it on
  // for this connection. journal_mode wal, by contrast, is stored in the file.
  EXPECT_THAT(rows(conn.get(), "PRAGMA foreign_keys"), ElementsAre("1"));
}

// The first connection closes at the end of the inner block before the same file is opened again,
// so the second init_database must keep existing tables and rows rather than recreate them.
TEST_F(SchemaTest, RestartKeepsRows) {
  {
    Connection conn = open();
    // exec_error returns an empty string when the whole script succeeds.
    ASSERT_EQ(exec_error(conn.get(),
                         "INSERT INTO cards VALUES ('c', 'n', 't', 't', 2);"
                         "INSERT INTO global_settings VALUES ('k', 'v');"),
              "");
  }
  Connection conn = open();
  EXPECT_THAT(rows(conn.get(), "SELECT * FROM cards"), ElementsAre("c|n|t|t|2"));
  EXPECT_THAT(rows(conn.get(), "SELECT * FROM global_settings"), ElementsAre("k|v"));
}

// chat_messages as it was before generated_images existed, with `extra` more columns.
std::string old_chat_messages(int extra) {
  // Eleven columns, cids 0 to 10: the current chat_messages without generated_images.
  std::string sql =
      "CREATE TABLE chat_messages (message_id TEXT PRIMARY KEY, card_id TEXT NOT NULL, role TEXT NOT NULL, "
      "content TEXT NOT NULL, raw_content TEXT, active_character_id TEXT, input_tokens INTEGER DEFAULT 0, "
      "output_tokens INTEGER DEFAULT 0, cached_tokens INTEGER, created_at TEXT NOT NULL, is_edited INTEGER DEFAULT 0";
  for (int i = 0; i < extra; ++i) sql += ", x" + std::to_string(i);
  return sql + ");";
}

TEST_F(SchemaTest, OldChatMessagesGainsColumn) {
  {
    sqlite3* raw = nullptr;
    // The raw open skips init_database, so the file holds only this old table when open runs
    // below.
    ASSERT_EQ(::sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    Connection conn(raw);
    ASSERT_EQ(exec_error(conn.get(), old_chat_messages(0) +
                                         "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) "
                                         "VALUES ('m', 'c', 'user', 'hi', 't');"),
              "");
  }
  Connection conn = open();
  // The migration appends generated_images as cid 11, and the existing row keeps its values with
  // NULL in the new column.
  EXPECT_THAT(
      rows(conn.get(), "SELECT cid, name FROM pragma_table_info('chat_messages') WHERE name = 'generated_images'"),
      ElementsAre("11|generated_images"));
  EXPECT_THAT(rows(conn.get(), "SELECT message_id, content, generated_images FROM chat_messages"),
              ElementsAre("m|hi|NULL"));
}

TEST_F(SchemaTest, FailedMigrationStopsStart) {
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(::sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    Connection conn(raw);
    // 1989 extra columns plus the 11 base ones make 2000, SQLite's default column limit, so adding
    // generated_images cannot succeed and init_database must fail as a whole. The table name in
    // the message is the temporary one SQLite uses while altering the table.
    ASSERT_EQ(exec_error(conn.get(), old_chat_messages(2000 - 11)), "");
  }
  auto conn = init_database(path);
  ASSERT_FALSE(conn.has_value());
  EXPECT_EQ(conn.error(), "创建数据库表失败: too many columns on sqlite_altertab_chat_messages");
}

TEST_F(SchemaTest, OpenFailures) {
  struct Case {
    std::string path;
    std::string error;
  };
  testing::write_file(dir / "junk.db", std::string(4096, 'j'));
  // A directory where the database file should be fails at open itself, as does a path whose
  // parent directory is missing.
  ASSERT_EQ(::mkdir((dir / "folder.db").c_str(), 0700), 0);
  const Case cases[] = {
      {dir / "junk.db", "启用 WAL 模式失败: file is not a database"},
      {dir / "missing/data.db", "打开数据库失败: No such file or directory"},
      {dir / "folder.db", "打开数据库失败: unable to open database file"},
  };
  for (const auto& c : cases) {
    auto conn = init_database(c.path);
    ASSERT_FALSE(conn.has_value()) << c.path;
    EXPECT_EQ(conn.error(), c.error);
  }
}

TEST_F(SchemaTest, Cascades) {
  Connection conn = open();
  // Deleting card a must remove its row from each of the four child tables while card b's rows
  // stay.
  ASSERT_EQ(exec_error(conn.get(), R"(
    INSERT INTO cards VALUES ('a', 'A', 't', 't', 0), ('b', 'B', 't', 't', 0);
    INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES
      ('ma', 'a', 'user', 'x', 't'), ('mb', 'b', 'assistant', 'y', 't');
    INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES
      ('ea', 'a', 'stm', 'x', 't'), ('eb', 'b', 'cm', 'y', 't');
    INSERT INTO saves (save_id, card_id, slot_name, saved_at, snapshot_data) VALUES
      ('sa', 'a', 's', 't', '{}'), ('sb', 'b', 's', 't', '{}');
    INSERT INTO token_usage (card_id, created_at) VALUES ('a', 't'), ('b', 't');
    DELETE FROM cards WHERE card_id = 'a';
  )"),
            "");
  for (const char* table : {"chat_messages", "memories", "saves", "token_usage"})
    EXPECT_THAT(rows(conn.get(), std::string("SELECT card_id FROM ") + table), ElementsAre("b")) << table;
}

TEST_F(SchemaTest, Refusals) {
  Connection conn = open();
  ASSERT_EQ(exec_error(conn.get(), "INSERT INTO cards VALUES ('a', 'A', 't', 't', 0);"), "");
  struct Case {
    const char* sql;
    const char* error;
  };
  // The first four cases name card z, which does not exist. The last two use card a with a role or
  // memory_type outside its CHECK list.
  const Case cases[] = {
      {"INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES ('m', 'z', 'user', 'x', 't')",
       "FOREIGN KEY constraint failed"},
      {"INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES ('e', 'z', 'stm', 'x', 't')",
       "FOREIGN KEY constraint failed"},
      {"INSERT INTO saves (save_id, card_id, slot_name, saved_at, snapshot_data) VALUES ('s', 'z', 's', 't', '')",
       "FOREIGN KEY constraint failed"},
      {"INSERT INTO token_usage (card_id, created_at) VALUES ('z', 't')", "FOREIGN KEY constraint failed"},
      {"INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES ('m', 'a', 'bot', 'x', 't')",
       "CHECK constraint failed: role IN ('user', 'assistant', 'system')"},
      {"INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES ('e', 'a', 'mtm', 'x', 't')",
       "CHECK constraint failed: memory_type IN ('stm', 'ltm', 'cm')"},
  };
  // exec_error gives the bare SQLite message, with no prefix.
  for (const auto& c : cases) EXPECT_EQ(exec_error(conn.get(), c.sql), c.error) << c.sql;
}

TEST_F(SchemaTest, TokenUsageIdsNeverReused) {
  Connection conn = open();
  ASSERT_EQ(exec_error(conn.get(), R"(
    INSERT INTO cards VALUES ('a', 'A', 't', 't', 0);
    INSERT INTO token_usage (card_id, created_at) VALUES ('a', 't'), ('a', 't');
    DELETE FROM token_usage WHERE id = 2;
    INSERT INTO token_usage (card_id, created_at) VALUES ('a', 't');
  )"),
            "");
  // id 2 was the largest when deleted, yet the next row gets 3: AUTOINCREMENT never hands out an
  // id again, whereas a plain rowid table would reuse 2.
  EXPECT_THAT(rows(conn.get(), "SELECT id FROM token_usage"), ElementsAre("1", "3"));
}

}  // namespace
}  // namespace velmora::db
