/*
 * Checks chat command wiring. Calling a command with no arguments names its first required
 * argument, stop_generation needs none, and limit must be a number. The API key must appear in no
 * error reply, no error log and no report.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "chat_fixture.h"

namespace velmora::testing {
namespace {

TEST(ChatWiring, EmptyArgumentsNameTheFirstArgument) {
  TestApp app;
  const std::pair<const char*, const char*> cases[] = {
      {"send_message", "messagesJson"},
      {"regenerate_last", "cardId"},
      {"edit_message", "messageId"},
      {"get_chat_history", "cardId"},
      {"export_chat", "cardId"},
      {"new_game", "cardId"},
      {"update_message_generated_images", "messageId"},
  };
  for (const auto& [command, first] : cases) {
    const InvokeResult r = app.invoke(command);
    EXPECT_FALSE(r.ok) << command;
    EXPECT_TRUE(r.body.starts_with(fmt::format("invalid args `{}` for command `{}`", first, command))) << r.body;
  }
  // stop_generation has no required argument and replies null.
  EXPECT_EQ(app.invoke("stop_generation").body, "null");
  // A limit passed as the string "10" fails type validation.
  const InvokeResult text_limit = app.invoke("get_chat_history", {{"cardId", "c"}, {"limit", "10"}, {"offset", 0}});
  EXPECT_TRUE(text_limit.body.starts_with("invalid args `limit` for command `get_chat_history`")) << text_limit.body;
}

TEST_F(ChatTest, KeyAppearsInNoErrorAndNoLog) {
  Json refused = turn_args(R"([{"role":"user","content":"hi"}])");
  // The first call carries the key with a trailing newline and must fail; the second call fails on
  // the scripted 400 reply.
  refused["apiKey"] = std::string(kKey) + "\n";
  const InvokeResult r1 = app.invoke("send_message", refused);
  fake.script({.status = 400, .steps = {Step::write("bad request")}});
  const InvokeResult r2 = app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])"));
  ASSERT_FALSE(r1.ok);
  ASSERT_FALSE(r2.ok);
  std::ifstream log(app.root().root() + "/logs/error.log");
  std::stringstream text;
  text << log.rdbuf();
  // Searches both error bodies, the error log file and the reports for the key.
  for (const std::string& seen : {r1.body, r2.body, text.str(), app.reports()})
    EXPECT_EQ(seen.find(kKey), std::string::npos) << seen;
}

}  // namespace
}  // namespace velmora::testing
