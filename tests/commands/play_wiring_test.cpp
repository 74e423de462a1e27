// The play commands as the bridge routes them: argument checks, reply kinds, the poisoned lock.
#include <fmt/format.h>
#include <gmock/gmock.h>

#include "core/command_table.h"
#include "core/state.h"
#include "play_fixture.h"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// One command call: its name, arguments that pass validation, and the expected reply; nullptr
// means the reply is not compared.
struct Row {
  const char* command;
  Json args;
  const char* reply;  // the exact reply JSON; "string" for any JSON string
};

// Valid calls of all thirteen commands on the fixture's card, with an "ltm" row "l" and a "cm"
// row "c". The model calls go to a closed port and are checked elsewhere.
std::vector<Row> valid_calls() {
  // The order matters: entry 10 is test_world_book_trigger, which the poisoned lock test reuses by
  // index.
  return {
      {"save_game", {{"cardId", "card-a"}, {"slotName", "s"}, {"snapshotJson", "{}"}}, "string"},
      {"load_game", {{"saveId", "x"}}, nullptr},
      {"list_saves", {{"cardId", "card-b"}}, R"("[]")"},
      {"delete_save", {{"saveId", "x"}}, "null"},
      {"get_memories", {{"cardId", "nobody"}}, R"("{\"stm\":[],\"ltm\":[],\"cm\":[]}")"},
      {"consolidate_stm", {{"cardId", "card-a"}, {"consolidationCycle", 1}, {"ltmMaxLength", -1}}, R"("")"},
      {"promote_to_cm", {{"ltmId", "l"}}, "string"},
      {"demote_from_cm", {{"cmId", "c"}}, "null"},
      {"get_session_token_usage", {{"cardId", "card-a"}}, R"("{\"inputTokens\":0,\"outputTokens\":0}")"},
      {"export_token_csv", {{"cardId", "card-a"}}, R"("message_id,model_id,input_tokens,output_tokens,created_at\n")"},
      {"test_world_book_trigger",
       {{"testText", "大龙"}, {"keywordsJson", "[]"}, {"mode", "or"}, {"regexEnabled", true}, {"regexPattern", "\\w"}},
       "true"},
      {"diagnose_card", {{"messagesJson", "[]"}}, nullptr},
      {"test_api_connection", {{"apiKey", "k"}, {"baseUrl", "http://127.0.0.1:1"}, {"modelName", "m"}}, nullptr},
  };
}

// Adds the ltm row "l" and the cm row "c" that the promote_to_cm and demote_from_cm calls refer
// to.
class WiringTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    exec(
        "INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES "
        "('l', 'card-a', 'ltm', 'L', '1'), ('c', 'card-a', 'cm', 'C', '2')");
  }
};

TEST_F(WiringTest, EveryCommandNamesItsFirstMissingArgument) {
  for (const Row& row : valid_calls()) {
    // The expected key is read from the command table's first declared argument, so the check
    // follows the table as it is defined.
    const std::string_view first = find_command(row.command)->args().front().key;
    EXPECT_EQ(call(row.command, Json::object()),
              fmt::format("ERR invalid args `{0}` for command `{1}`: command {1} missing required key {0}", first,
                          row.command));
  }
  // Arguments are type checked, so the string "true" is refused where a boolean is required.
  EXPECT_EQ(
      call("test_world_book_trigger",
           {{"testText", ""}, {"keywordsJson", "[]"}, {"mode", "or"}, {"regexEnabled", "true"}, {"regexPattern", ""}}),
      "ERR invalid args `regexEnabled` for command `test_world_book_trigger`: invalid type: string \"true\", "
      "expected a boolean");
  // With every other key present, validation reports the one key still missing, regexPattern.
  EXPECT_EQ(call("test_world_book_trigger",
                 {{"testText", ""}, {"keywordsJson", "[]"}, {"mode", "or"}, {"regexEnabled", false}}),
            "ERR invalid args `regexPattern` for command `test_world_book_trigger`: command test_world_book_trigger "
            "missing required key regexPattern");
}

TEST_F(WiringTest, ReplyKinds) {
  for (const Row& row : valid_calls()) {
    // Skips load_game of an unknown save, diagnose_card and the connection test, whose replies
    // this test does not pin.
    if (row.reply == nullptr) continue;
    const std::string reply = call(row.command, row.args);
    if (std::string_view(row.reply) == "string")
      EXPECT_TRUE(Json::parse(reply, nullptr, false).is_string()) << row.command << ": " << reply;
    else
      EXPECT_EQ(reply, row.reply) << row.command;
  }
}

TEST_F(WiringTest, PoisonedLockStopsEveryDatabaseCommand) {
  poison();
  for (const Row& row : valid_calls()) {
    // Only commands that take the database state (kDb) go through the lock, so only those are
    // expected to report the poisoned lock.
    if (!find_command(row.command)->takes(kDb)) continue;
    EXPECT_EQ(call(row.command, row.args), "ERR 数据库锁定失败: poisoned lock: another task failed inside")
        << row.command;
  }
  // A command that never takes the database keeps working while the lock is poisoned.
  EXPECT_EQ(call("test_world_book_trigger", valid_calls()[10].args), "true");
}

}  // namespace
}  // namespace velmora::testing
