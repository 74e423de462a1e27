/*
 * Tests get_chat_history, export_chat, edit_message and update_message_generated_images against
 * five messages that History::SetUp inserts straight into chat_messages for card-1. Each test
 * calls the commands through app.invoke. Replies that carry data come as a JSON string holding
 * JSON, so history parses twice. images_column reads the stored generated_images text directly,
 * which shows how the command normalises its input before writing it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.h"
#include "db/message_queries.h"

namespace velmora::testing {
namespace {

struct History : ChatTest {
  // Five messages m0..m4, oldest first: user, assistant, system, user, assistant.
  void SetUp() override {
    ChatTest::SetUp();
    // roles[i] gives message mi its role. The order user, assistant, system, user, assistant
    // covers all three labels in the txt export.
    const MessageRole roles[] = {MessageRole::user, MessageRole::assistant, MessageRole::system, MessageRole::user,
                                 MessageRole::assistant};
    with_db([&](sqlite3* conn) {
      for (int i = 0; i < 5; ++i) {
        ChatMessage m;
        m.message_id = "m" + std::to_string(i);
        m.card_id = kCard;
        m.role = roles[i];
        // Only m3 holds an embedded newline, which the txt export must pass through unchanged.
        m.content = i == 3 ? "two\nlines" : "c" + std::to_string(i);
        m.raw_content = "raw" + std::to_string(i);
        // Seconds 00 through 04 make created_at sort in the same order as m0..m4, so every page
        // comes back oldest first.
        m.created_at = "2026-01-01T00:00:0" + std::to_string(i) + "+00:00";
        auto r = db::insert_chat_message(conn, m);
        ASSERT_TRUE(r.has_value()) << r.error();
      }
    });
  }

  // limit and offset are sent exactly as given, including negative values, so the command's own
  // clamping is what gets tested.
  Json history(std::int64_t limit, std::int64_t offset, const std::string& card = kCard) {
    const InvokeResult r = app.invoke("get_chat_history", {{"cardId", card}, {"limit", limit}, {"offset", offset}});
    EXPECT_TRUE(r.ok) << r.body;
    return Json::parse(Json::parse(r.body).get<std::string>());
  }

  std::vector<std::string> ids(const Json& page) {
    std::vector<std::string> out;
    for (const Json& m : page) out.push_back(m["messageId"]);
    return out;
  }

  std::optional<std::string> images_column(const std::string& id) {
    return with_db([&](sqlite3* conn) {
      auto r = db::query_one<std::optional<std::string>>(
          conn, "SELECT generated_images FROM chat_messages WHERE message_id = ?1", "images", {id},
          [](db::RowReader& r) { return r.optional_text(0); });
      EXPECT_TRUE(r.has_value());
      return r.value_or(std::nullopt);
    });
  }
};

TEST_F(History, Paging) {
  struct Case {
    std::int64_t limit, offset;
    std::vector<std::string> ids;
  };
  // Traced against m0..m4: limit 2 from offset 4 leaves only m4, and offset 5 is past the end.
  // Limit -1 means no limit and returns m1..m4 from offset 1. Offset -3 acts like 0, and limit 0
  // returns nothing.
  const Case cases[] = {
      {2, 0, {"m0", "m1"}},  {2, 4, {"m4"}}, {2, 5, {}}, {-1, 1, {"m1", "m2", "m3", "m4"}},
      {2, -3, {"m0", "m1"}}, {0, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(history(c.limit, c.offset)), c.ids) << c.limit << " " << c.offset;
  const InvokeResult empty = app.invoke("get_chat_history", {{"cardId", "none"}, {"limit", 5}, {"offset", 0}});
  // An unknown card gives an empty array, sent as the JSON string "[]".
  EXPECT_EQ(empty.body, "\"[]\"");
}

TEST_F(History, Export) {
  const InvokeResult txt = app.invoke("export_chat", {{"cardId", kCard}, {"format", "txt"}});
  // Each message becomes one line: a role label, ": ", the content and a newline. m3's inner
  // newline stays as written.
  EXPECT_EQ(Json::parse(txt.body), "用户: c0\nAI: c1\n系统: c2\n用户: two\nlines\nAI: c4\n");
  const InvokeResult json = app.invoke("export_chat", {{"cardId", kCard}, {"format", "json"}});
  const std::string pretty = Json::parse(json.body);
  // The json export is pretty-printed with two-space indentation, and messageId is the first key
  // of each message.
  EXPECT_TRUE(pretty.starts_with("[\n  {\n    \"messageId\": \"m0\",\n")) << pretty;
  EXPECT_EQ(Json::parse(pretty).size(), 5u);
  // For an unknown card the txt export is an empty string and the json export is an empty array.
  EXPECT_EQ(app.invoke("export_chat", {{"cardId", "none"}, {"format", "txt"}}).body, "\"\"");
  EXPECT_EQ(app.invoke("export_chat", {{"cardId", "none"}, {"format", "json"}}).body, "\"[]\"");
}

TEST_F(History, ExportRefusesOtherFormats) {
  // Format names match exactly and by case, so "TXT", "Json" and the empty string are all refused
  // with the name echoed back.
  for (const char* format : {"TXT", "Json", ""}) {
    const InvokeResult r = app.invoke("export_chat", {{"cardId", kCard}, {"format", format}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, std::string("不支持的导出格式: ") + format);
  }
}

TEST_F(History, EditKeepsTheRawTextAndMarksTheMessage) {
  ASSERT_EQ(app.invoke("edit_message", {{"messageId", "m1"}, {"newContent", "new"}}).body, "null");
  // An unknown message id also answers null, with no error.
  ASSERT_EQ(app.invoke("edit_message", {{"messageId", "nope"}, {"newContent", "x"}}).body, "null");
  const Json page = history(-1, 0);
  EXPECT_EQ(page[1]["content"], "new");
  EXPECT_EQ(page[1]["isEdited"], true);
  // rawContent and createdAt keep their inserted values. Only content and isEdited change.
  EXPECT_EQ(page[1]["rawContent"], "raw1");
  EXPECT_EQ(page[1]["createdAt"], "2026-01-01T00:00:01+00:00");
  // Messages that were not edited report isEdited false.
  EXPECT_EQ(page[0]["isEdited"], false);
}

TEST_F(History, GeneratedImagesAreStoredNormalised) {
  auto set = [&](const std::string& id, const std::string& json) {
    return app.invoke("update_message_generated_images", {{"messageId", id}, {"generatedImagesJson", json}});
  };
  // The unknown key is dropped and the missing fields are filled with defaults before storing:
  // empty strings, and null for assetPath and metadata.
  EXPECT_EQ(set("m0", R"([{"prompt":"p","unknown":1}])").body, "null");
  EXPECT_EQ(images_column("m0"),
            R"([{"imageId":"","prompt":"p","provider":"","size":"","assetPath":null,"createdAt":"","metadata":null}])");
  // history(1, 0) returns m0 with its generatedImages parsed back from the stored column.
  EXPECT_EQ(history(1, 0)[0]["generatedImages"][0]["prompt"], "p");
  EXPECT_EQ(set("m1", "[]").body, "null");
  EXPECT_EQ(images_column("m1"), "[]");
  // An unknown message id answers null, as edit_message does.
  EXPECT_EQ(set("nope", "[{}]").body, "null");
}

TEST_F(History, GeneratedImagesParseErrorLeavesTheColumn) {
  // The first call stores the all-default image, giving a known column value to compare against
  // after the failure.
  ASSERT_EQ(app.invoke("update_message_generated_images", {{"messageId", "m0"}, {"generatedImagesJson", "[{}]"}}).body,
            "null");
  const InvokeResult r =
      app.invoke("update_message_generated_images", {{"messageId", "m0"}, {"generatedImagesJson", "not json"}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.body.starts_with("解析 generatedImages JSON 失败: ")) << r.body;
  // The failed parse left the column exactly as the first call wrote it.
  EXPECT_EQ(images_column("m0"),
            R"([{"imageId":"","prompt":"","provider":"","size":"","assetPath":null,"createdAt":"","metadata":null}])");
}

}  // namespace
}  // namespace velmora::testing
