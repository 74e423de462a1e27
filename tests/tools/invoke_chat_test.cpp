// velmora-invoke running a chat turn against the fake provider, as a developer would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>

#include "core/logger.h"
#include "core/setup.h"
#include "core/state.h"
#include "core/state_registry.h"
#include "db/card_index.h"
#include "support/fake_provider/fake_provider.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora::tools {
namespace {

using testing::FakeProvider;
using testing::Step;

TEST(InvokeChat, SendMessagePrintsEventsThenOneOkLine) {
  // The TempDataRoot sets XDG_DATA_HOME in this process, so run_setup below builds the data root
  // in the same folder the child is later pointed at.
  testing::TempDataRoot home;
  {
    // The card the turn belongs to, in a data root the tool then opens.
    StateRegistry state;
    // The logger discards its lines. The registry and its database handle are destroyed at the end
    // of this block, before the tool runs.
    Logger logger([](std::string_view) {});
    ASSERT_TRUE(run_setup(state, logger).has_value());
    auto db = state.get<DbState>()->lock();
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db::upsert_card_index(db->conn(), "card-1", "n", "t", "t", 0).has_value());
  }
  FakeProvider fake;
  // The two stream items carry "Hi" and "!". The tool must therefore print two delta events, one
  // done event and an OK line with the joined text "Hi!".
  fake.script({.steps = {Step::write("data: {\"choices\":[{\"delta\":{\"content\":\"Hi\"}}]}\n"
                                     "data: {\"choices\":[{\"delta\":{\"content\":\"!\"}}]}\n")}});
  const std::string key = "sk-invoke-secret-42";
  testing::TempDir dir;
  testing::write_file(dir / "args.json", nlohmann::json{{"messagesJson", R"([{"role":"user","content":"hello"}])"},
                                                        {"apiKey", key},
                                                        {"apiBaseUrl", fake.base_url()},
                                                        {"modelName", "m"},
                                                        {"cardId", "card-1"}}
                                             .dump());
  const testing::ProcessResult r = testing::run_process(
      {VELMORA_INVOKE_BINARY, "send_message", "@" + (dir / "args.json")}, {{"XDG_DATA_HOME", home.home()}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  static const std::regex shape(
      "(EVENT chat-stream \\{\"type\":\"delta\",[^\n]*\n){2}EVENT chat-stream \\{\"type\":\"done\",[^\n]*\nOK "
      "\"Hi!\"\n");
  EXPECT_TRUE(std::regex_match(r.out, shape)) << r.out;
  // The key may reach the provider only in the Authorization header, never in either of the tool's
  // outputs.
  EXPECT_EQ((r.out + r.err).find(key), std::string::npos);
  EXPECT_EQ(fake.requests().at(0).header("Authorization"), "Bearer " + key);
}

}  // namespace
}  // namespace velmora::tools
