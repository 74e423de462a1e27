/*
 * Drives the memory commands through PlayTest's call helpers against a real database: merging the
 * oldest short-term rows into one long-term row, undoing that merge when any step fails, listing
 * every tier of a card, and moving entries into and out of the third tier. Each test seeds rows
 * with raw SQL and then checks state with rows(), which yields one string per row with the columns
 * joined by "|" and NULL spelled out. Replies arrive either as JSON text or as "ERR " followed by
 * the error.
 */
#include "commands/memory.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <optional>

#include "play_fixture.h"

namespace velmora::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Json = nlohmann::json;

// Consolidated content starts with this prefix. It is 10 characters and 30 bytes of UTF-8, so a
// length limit of 10 keeps exactly the prefix.
constexpr std::string_view kPrefix = "最近发生的重要事件：";

class MemoryTest : public PlayTest {
 protected:
  // Short-term rows s1..sN of kCard with the given contents, oldest first.
  void add_stm(const std::vector<std::string>& contents) {
    for (std::size_t i = 0; i < contents.size(); ++i) {
      exec(
          fmt::format("INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES "
                      "('s{0}', 'card-a', 'stm', '{1}', '2026-01-01T00:00:{0:02}+00:00')",
                      i + 1, contents[i]));
    }
  }
  // The cases pass -1 for ltmMaxLength where the merged text should stay whole.
  std::string consolidate(std::int64_t cycle, std::int64_t max) {
    return call("consolidate_stm", {{"cardId", kCard}, {"consolidationCycle", cycle}, {"ltmMaxLength", max}});
  }
  // Ordered by id as text, so callers must compare against a list sorted the same way.
  std::vector<std::string> stm_ids() { return rows("SELECT id FROM memories WHERE memory_type = 'stm' ORDER BY id"); }
  std::vector<std::string> ltm_rows() {
    return rows(
        "SELECT card_id, content, consolidated_from, source_module_id, promoted_from FROM memories "
        "WHERE memory_type = 'ltm'");
  }
};

// Each case seeds rows A, B, C... into a cleared table and checks which short-term rows remain,
// the single long-term row and the reply.
TEST_F(MemoryTest, ConsolidationTable) {
  const std::string abcd = std::string(kPrefix) + "A；B；C";
  struct Case {
    int rows;
    std::int64_t cycle, max;
    std::optional<std::string> content;  // nullopt: nothing consolidated
    int merged;
  };
  // Nothing merges while there are fewer rows than the cycle, as in 4 rows with cycle 5 or 9 rows
  // with cycle 10. Once reached, at most the three oldest merge, so 10 rows give "A；B；C" and leave
  // s4..s10. The limit counts characters of the whole text: the prefix (10) plus "A；B；C" (5) is
  // 15, so 15 keeps everything, 12 stops after "A；", 11 after "A", 3 keeps only the start of the
  // prefix and 0 stores an empty text.
  const Case cases[] = {
      {4, 5, -1, std::nullopt, 0},
      {4, 4, -1, abcd, 3},
      {4, 4, 15, abcd, 3},  // the exact length
      {4, 4, 12, std::string(kPrefix) + "A；", 3},
      {4, 4, 11, std::string(kPrefix) + "A", 3},
      {4, 4, 3, "最近发", 3},
      {4, 4, 0, "", 3},
      {0, 0, -1, std::nullopt, 0},
      {1, -5, -1, std::string(kPrefix) + "A", 1},
      {2, 1, -1, std::string(kPrefix) + "A；B", 2},
      {10, 10, -1, abcd, 3},
      {9, 10, -1, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("rows {} cycle {} max {}", c.rows, c.cycle, c.max));
    exec("DELETE FROM memories");
    std::vector<std::string> contents;
    for (int i = 0; i < c.rows; ++i) contents.push_back(std::string(1, static_cast<char>('A' + i)));
    add_stm(contents);
    const std::string reply = consolidate(c.cycle, c.max);
    std::vector<std::string> left;
    // Rows past the merged ones stay, sorted as text to match stm_ids().
    for (int i = c.merged; i < c.rows; ++i) left.push_back(fmt::format("s{}", i + 1));
    std::sort(left.begin(), left.end());
    EXPECT_THAT(stm_ids(), ElementsAreArray(left));
    // When nothing merges the reply is the JSON empty string and no long-term row is written.
    if (!c.content) {
      EXPECT_EQ(reply, R"("")");
      EXPECT_TRUE(ltm_rows().empty());
      continue;
    }
    std::vector<std::string> ids;
    for (int i = 0; i < c.merged; ++i) ids.push_back(fmt::format("s{}", i + 1));
    // consolidated_from records the merged ids as a JSON array in age order; source_module_id and
    // promoted_from stay NULL.
    EXPECT_THAT(ltm_rows(), ElementsAre(fmt::format("card-a|{}|{}|NULL|NULL", *c.content, Json(ids).dump())));
    const auto id = rows("SELECT id FROM memories WHERE memory_type = 'ltm'");
    // A successful merge replies with the new long-term row's id as a JSON string.
    EXPECT_EQ(reply, Json(id.at(0)).dump());
  }
}

// Two emoji plus "x" with limit 12: the prefix takes 10 characters and the emoji the last two, so
// "；x" is dropped and 30 + 2×4 = 38 bytes remain. With limit 11 only one whole emoji fits; the cut
// never splits a character.
TEST_F(MemoryTest, CutCountsScalarValuesNotBytes) {
  add_stm({"😀😀", "x"});
  consolidate(1, 12);
  EXPECT_THAT(rows("SELECT content, length(CAST(content AS BLOB)) FROM memories WHERE memory_type = 'ltm'"),
              ElementsAre(std::string(kPrefix) + "😀😀|38"));  // 30 bytes of prefix, two 4-byte characters
  exec("DELETE FROM memories");
  add_stm({"😀😀"});
  consolidate(1, 11);
  EXPECT_THAT(rows("SELECT content FROM memories WHERE memory_type = 'ltm'"), ElementsAre(std::string(kPrefix) + "😀"));
}

// The trigger aborts only the delete of s3, the last of the three merged rows, after s1 and s2
// were already deleted.
TEST_F(MemoryTest, FailedDeleteUndoesTheWholeConsolidation) {
  add_stm({"A", "B", "C", "D"});
  exec("CREATE TRIGGER fail_third BEFORE DELETE ON memories WHEN old.id = 's3' BEGIN SELECT RAISE(ABORT, 'boom'); END");
  EXPECT_EQ(consolidate(4, -1), "ERR 删除记忆失败: boom");
  // The rollback also removes the long-term row inserted earlier in the same merge and restores s1
  // and s2.
  EXPECT_TRUE(ltm_rows().empty());
  EXPECT_THAT(stm_ids(), ElementsAre("s1", "s2", "s3", "s4"));
  exec("DROP TRIGGER fail_third");
  EXPECT_NE(consolidate(4, -1).substr(0, 3), "ERR");  // no transaction was left open
  // The retry merges s1..s3 and leaves s4.
  EXPECT_THAT(stm_ids(), ElementsAre("s4"));
}

// The insert of the long-term row is refused, so none of the three short-term rows is deleted.
TEST_F(MemoryTest, FailedInsertChangesNothing) {
  add_stm({"A", "B", "C"});
  exec(
      "CREATE TRIGGER fail_insert BEFORE INSERT ON memories WHEN new.memory_type = 'ltm' "
      "BEGIN SELECT RAISE(ABORT, 'boom'); END");
  EXPECT_EQ(consolidate(1, -1), "ERR 插入记忆失败: boom");
  EXPECT_THAT(stm_ids(), ElementsAre("s1", "s2", "s3"));
  exec("DROP TRIGGER fail_insert");
  consolidate(1, -1);
  EXPECT_TRUE(stm_ids().empty());
}

// This part bypasses the bridge and calls consolidate_stm_entries on the locked connection, so the
// transaction the test opened is still open when the merge tries to begin its own.
TEST_F(MemoryTest, FailedBeginAndCommitAreReportedAndUndone) {
  add_stm({"A", "B", "C"});
  {
    // BEGIN fails while another transaction is open on the connection.
    auto guard = db.lock();
    ASSERT_EQ(db::exec_error(guard->conn(), "BEGIN"), "");
    EXPECT_EQ(consolidate_stm_entries(guard->conn(), kCard, 1, -1).error(),
              "插入记忆失败: cannot start a transaction within a transaction");
    // The test closes its own transaction so later calls start from a clean connection.
    ASSERT_EQ(db::exec_error(guard->conn(), "ROLLBACK"), "");
  }
  // COMMIT fails on a deferred foreign key that the insert's trigger breaks.
  exec(
      "CREATE TABLE later (card_id TEXT REFERENCES cards(card_id) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TRIGGER bad_child AFTER INSERT ON memories BEGIN INSERT INTO later VALUES ('nobody'); END;");
  // The deferred foreign key is only checked at commit; that failure is reported under the delete
  // label, and the rollback also removes the row the trigger put into later.
  EXPECT_EQ(consolidate(1, -1), "ERR 删除记忆失败: FOREIGN KEY constraint failed");
  EXPECT_TRUE(ltm_rows().empty());
  EXPECT_THAT(stm_ids(), ElementsAre("s1", "s2", "s3"));
  EXPECT_TRUE(rows("SELECT * FROM later").empty());
}

// get_memories splits one card's rows into stm, ltm and cm; card-b's row never appears.
TEST_F(MemoryTest, ListsMapEveryTier) {
  exec(R"(INSERT INTO memories (id, card_id, memory_type, content, source_module_id, consolidated_from, promoted_from,
          promoted_at, created_at) VALUES
       ('s2', 'card-a', 'stm', 'two', NULL, NULL, NULL, NULL, '2026-01-02'),
       ('s1', 'card-a', 'stm', 'one', 'mod', NULL, NULL, NULL, '2026-01-01'),
       ('l1', 'card-a', 'ltm', 'L', NULL, '["s1","s2"]', NULL, NULL, '2026-01-03'),
       ('l2', 'card-a', 'ltm', 'L', NULL, '', NULL, NULL, '2026-01-04'),
       ('l3', 'card-a', 'ltm', 'L', NULL, 'x', NULL, NULL, '2026-01-05'),
       ('l4', 'card-a', 'ltm', 'L', NULL, '{"a":1}', NULL, NULL, '2026-01-06'),
       ('l5', 'card-a', 'ltm', 'L', NULL, '[1]', NULL, NULL, '2026-01-07'),
       ('l6', 'card-a', 'ltm', 'L', NULL, '["a"] x', NULL, NULL, '2026-01-08'),
       ('l7', 'card-a', 'ltm', 'L', NULL, NULL, NULL, NULL, '2026-01-09'),
       ('c1', 'card-a', 'cm', 'C', NULL, NULL, NULL, 'other', '2026-01-10'),
       ('c2', 'card-a', 'cm', 'C', NULL, NULL, 'l1', '2026-01-11', '2026-01-11'),
       ('x1', 'card-b', 'stm', 'elsewhere', NULL, NULL, NULL, NULL, '2026-01-01'))");
  // Row lN was inserted with day N+2, which this helper reproduces for createdAt.
  auto ltm = [](int n, const char* from) {
    return fmt::format(R"({{"id":"l{0}","cardId":"card-a","content":"L","consolidatedFrom":{1},)"
                       R"("createdAt":"2026-01-{2:02}"}})",
                       n, from, n + 2);
  };
  // Short-term entries come sorted by creation time (s1 before s2 although inserted second) with a
  // running order index, and a NULL module becomes "". consolidatedFrom survives only as a JSON
  // array of strings; empty text, plain text, an object, an array of numbers, trailing text and
  // NULL all read as []. In cm a NULL promoted_from becomes "", and promotedAt repeats the stored
  // text as is.
  const std::string expected =
      R"({"stm":[{"id":"s1","cardId":"card-a","content":"one","sourceModuleId":"mod","createdAt":"2026-01-01","order":0},)"
      R"({"id":"s2","cardId":"card-a","content":"two","sourceModuleId":"","createdAt":"2026-01-02","order":1}],"ltm":[)" +
      ltm(1, R"(["s1","s2"])") + "," + ltm(2, "[]") + "," + ltm(3, "[]") + "," + ltm(4, "[]") + "," + ltm(5, "[]") +
      "," + ltm(6, "[]") + "," + ltm(7, "[]") +
      R"(],"cm":[{"id":"c1","cardId":"card-a","content":"C","promotedFrom":"","promotedAt":"2026-01-10"},)"
      R"({"id":"c2","cardId":"card-a","content":"C","promotedFrom":"l1","promotedAt":"2026-01-11"}]})";
  EXPECT_EQ(text("get_memories", {{"cardId", kCard}}), expected);
  EXPECT_EQ(text("get_memories", {{"cardId", "nobody"}}), R"({"stm":[],"ltm":[],"cm":[]})");
}

// Each failed promote or demote names the entry's actual type or reports that no such entry
// exists, and changes nothing; the one successful demote removes c.
TEST_F(MemoryTest, PromoteAndDemote) {
  exec(R"(INSERT INTO memories (id, card_id, memory_type, content, consolidated_from, created_at) VALUES
       ('s', 'card-a', 'stm', 'S', NULL, '1'), ('l', 'card-b', 'ltm', '长 期', '["s0"]', '2'),
       ('c', 'card-a', 'cm', 'C', NULL, '3'))");
  struct Case {
    const char* command;
    const char* id;
    const char* result;  // "" for success
  };
  const Case cases[] = {
      {"promote_to_cm", "s", "ERR 条目 s 不是 LTM 类型（实际类型: stm）"},
      {"promote_to_cm", "c", "ERR 条目 c 不是 LTM 类型（实际类型: cm）"},
      {"promote_to_cm", "x", "ERR LTM 条目 x 不存在"},
      {"demote_from_cm", "s", "ERR 条目 s 不是 CM 类型（实际类型: stm）"},
      {"demote_from_cm", "l", "ERR 条目 l 不是 CM 类型（实际类型: ltm）"},
      {"demote_from_cm", "x", "ERR CM 条目 x 不存在"},
      {"demote_from_cm", "c", "null"},
  };
  for (const Case& c : cases) {
    // The two commands name their id argument differently.
    const char* key = std::string_view(c.command) == "promote_to_cm" ? "ltmId" : "cmId";
    EXPECT_EQ(call(c.command, {{key, c.id}}), c.result) << c.command << " " << c.id;
  }
  EXPECT_THAT(rows("SELECT id FROM memories ORDER BY id"), ElementsAre("l", "s"));

  // Promoting the same entry twice creates two separate cm rows with different ids.
  const std::string first = text("promote_to_cm", {{"ltmId", "l"}});
  const std::string second = text("promote_to_cm", {{"ltmId", "l"}});
  EXPECT_NE(first, second);
  // Each copy takes the source's card and content, records it in promoted_from, sets promoted_at
  // equal to created_at, leaves consolidated_from NULL and starts at sort_order 0; the source row
  // itself stays.
  EXPECT_THAT(rows("SELECT card_id, content, promoted_from, promoted_at = created_at, consolidated_from, sort_order "
                   "FROM memories WHERE memory_type = 'cm'"),
              ElementsAre("card-b|长 期|l|1|NULL|0", "card-b|长 期|l|1|NULL|0"));
  EXPECT_EQ(rows("SELECT count(*) FROM memories WHERE id = 'l'"), std::vector<std::string>{"1"});
  // Demoting one copy removes only that copy.
  EXPECT_EQ(call("demote_from_cm", {{"cmId", first}}), "null");
  EXPECT_THAT(rows("SELECT id FROM memories WHERE memory_type = 'cm'"), ElementsAre(second));
}

}  // namespace
}  // namespace velmora::testing
