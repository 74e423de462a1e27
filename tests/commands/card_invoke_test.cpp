// The card commands as a developer runs them through velmora-invoke.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora::testing {
namespace {

using Json = nlohmann::json;

// Each test gets its own TempDataRoot, which is handed to the child process as XDG_DATA_HOME. The
// binary's card files and database therefore land in a fresh folder that no other test sees.
struct CardTool : ::testing::Test {
  TempDataRoot home;
  // Runs one call that must succeed and returns its reply JSON.
  Json ok(const std::string& command, const Json& args) {
    auto r = run_process({VELMORA_INVOKE_BINARY, command, args.dump()}, {{"XDG_DATA_HOME", home.home()}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // A successful reply is a single line: "OK ", then the JSON body, then a newline. The
    // substr(3) below drops the prefix, and the parser accepts the trailing newline as whitespace.
    EXPECT_TRUE(r.out.starts_with("OK ") && r.out.ends_with("\n")) << r.out;
    // On a non-zero exit this returns JSON null, so the caller's type checks fail instead of parse
    // throwing on an error line.
    if (r.status != 0) return nullptr;
    return Json::parse(r.out.substr(3));
  }
};

TEST_F(CardTool, RunsTheCardLibraryEndToEnd) {
  // create_card answers with the card as a JSON string that holds JSON, so the card object needs a
  // second parse.
  Json created = ok("create_card", {{"name", "工具卡"}});
  ASSERT_TRUE(created.is_string());
  Json card = Json::parse(created.get<std::string>());
  std::string id = card["cardId"];
  card["openingMessage"] = "你好";

  Json path = ok("save_card", {{"cardJson", card.dump()}});
  // The reply path is the data root joined with cards/<cardId>.rp-card.json.
  EXPECT_EQ(path, home / ("cards/" + id + ".rp-card.json"));
  Json backups = ok("list_backups", {{"cardId", id}});
  ASSERT_TRUE(backups.is_string());
  // After one save, the backup list (itself a JSON string holding an array) has exactly one entry.
  EXPECT_EQ(Json::parse(backups.get<std::string>()).size(), 1u);
  Json list = ok("list_cards", Json::object());
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["cardName"], "工具卡");
  EXPECT_TRUE(ok("delete_card", {{"cardId", id}}).is_null());
  EXPECT_EQ(ok("list_cards", Json::object()), Json::array());
}

// An id containing ".." is refused. The process exits with status 1 and writes an "ERR " line to
// standard output that echoes the id as given.
TEST_F(CardTool, ARefusedIdPrintsErrAndExitsWithOne) {
  auto r =
      run_process({VELMORA_INVOKE_BINARY, "load_card", R"({"cardId":"../evil"})"}, {{"XDG_DATA_HOME", home.home()}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ERR 无效的卡片 ID: ../evil\n");
}

}  // namespace
}  // namespace velmora::testing
