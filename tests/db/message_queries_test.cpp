/*
 * Tests the chat message queries: insert_chat_message stores a ChatMessage, and get_messages_page,
 * get_last_assistant_message and count_messages read it back. Reading is lenient about role, token
 * counts, is_edited and generated_images, but a NULL input_tokens fails the read. Paging applies
 * limit and offset per card in created_at order, where a negative limit means no limit and a
 * negative offset counts as zero.
 */
#include "db/message_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db_fixture.h"

namespace velmora::db {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using MessageQueriesTest = DbFixture;

// Builds a message for card c whose content is derived from its id, so rows stay distinguishable
// in comparisons.
ChatMessage message(std::string id, std::string created_at, MessageRole role = MessageRole::user) {
  ChatMessage m;
  m.message_id = std::move(id);
  m.card_id = "c";
  m.role = role;
  m.content = "内容 " + m.message_id;
  m.created_at = std::move(created_at);
  return m;
}

std::vector<std::string> ids(const std::vector<ChatMessage>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.message_id);
  return out;
}

TEST_F(MessageQueriesTest, RoundTripWithEveryField) {
  add_card("c");
  ChatMessage full = message("m1", "2026-01-01T00:00:00.123+00:00", MessageRole::assistant);
  // The raw content holds an embedded NUL; an equal round trip shows it is stored with its length,
  // not cut at the zero.
  full.raw_content = std::string("raw\0x", 5);
  full.active_character_id = "char-1";
  full.token_usage = TokenUsage{10, 20, 5};
  full.generated_images = {GeneratedImage{"i1", "a cat", "openai", "1024x1024", "assets/c/x.png", "t", "{\"k\":1}"},
                           GeneratedImage{"i2", "", "", "", std::nullopt, "", std::nullopt}};
  full.is_edited = true;
  ASSERT_TRUE(insert_chat_message(conn, full).has_value());
  EXPECT_THAT(get_messages_page(conn, "c", 50, 0).value(), ElementsAre(full));
  EXPECT_EQ(get_last_assistant_message(conn, "c").value(), full);
  EXPECT_THAT(rows(conn, "SELECT role, typeof(cached_tokens), is_edited FROM chat_messages"),
              ElementsAre("assistant|integer|1"));
}

TEST_F(MessageQueriesTest, AbsentValuesAndDefaults) {
  add_card("c");
  ChatMessage bare = message("m1", "t1");  // no tokenUsage, no images
  ASSERT_TRUE(insert_chat_message(conn, bare).has_value());
  // Without token usage, input and output are stored as 0 and cached as NULL; no images is NULL,
  // not "[]".
  EXPECT_THAT(rows(conn,
                   "SELECT raw_content, active_character_id, input_tokens, output_tokens, cached_tokens, "
                   "is_edited, generated_images FROM chat_messages"),
              ElementsAre("NULL|NULL|0|0|NULL|0|NULL"));
  ChatMessage read = get_messages_page(conn, "c", 50, 0).value().at(0);
  EXPECT_EQ(read.token_usage, (TokenUsage{0, 0, std::nullopt}));
  EXPECT_TRUE(read.generated_images.empty());

  // An empty list is stored as "[]" yet still reads back as no images.
  ASSERT_TRUE(set_message_generated_images(conn, "m1", {}).has_value());
  EXPECT_THAT(rows(conn, "SELECT generated_images FROM chat_messages"), ElementsAre("[]"));
  EXPECT_TRUE(get_messages_page(conn, "c", 50, 0).value().at(0).generated_images.empty());
  ASSERT_TRUE(set_message_generated_images(conn, "m1", {GeneratedImage{.image_id = "i"}}).has_value());
  EXPECT_EQ(get_messages_page(conn, "c", 50, 0).value().at(0).generated_images,
            std::vector<GeneratedImage>{GeneratedImage{.image_id = "i"}});
  // Updating an unknown message id succeeds and changes no row.
  ASSERT_TRUE(set_message_generated_images(conn, "nobody", {}).has_value());
  EXPECT_THAT(rows(conn, "SELECT count(*) FROM chat_messages WHERE generated_images = '[]'"), ElementsAre("0"));
}

TEST_F(MessageQueriesTest, LenientColumns) {
  add_card("c");
  // Check constraints are switched off so values the schema would reject can be planted.
  exec("PRAGMA ignore_check_constraints = ON");
  // id|role|input|output|cached|is_edited|generated_images
  exec(
      "INSERT INTO chat_messages (message_id, card_id, role, content, input_tokens, output_tokens, cached_tokens, "
      "created_at, is_edited, generated_images) VALUES "
      "('a', 'c', 'narrator', 'x', -5, 3, -1, 't1', 2, 'cat'),"
      "('b', 'c', 'system', 'x', 1, 2, NULL, 't2', 0, '[{\"imageId\":1}]'),"
      "('d', 'c', 'USER', 'x', 1, 2, NULL, 't3', -1, '{}')");
  // Row a shows the lenient rules: the unknown role "narrator" reads as user, -5 input and -1
  // cached as 0, is_edited 2 as true, and "cat" as no images. In row b an image with a numeric
  // imageId also gives no images, and row d reads "USER" as user and -1 as edited.
  auto page = get_messages_page(conn, "c", -1, 0).value();
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0].role, MessageRole::user);
  EXPECT_EQ(page[0].token_usage, (TokenUsage{0, 3, 0}));
  EXPECT_TRUE(page[0].is_edited);
  EXPECT_TRUE(page[0].generated_images.empty());
  EXPECT_EQ(page[0].content, "x");
  EXPECT_EQ(page[1].role, MessageRole::system);
  EXPECT_FALSE(page[1].is_edited);
  EXPECT_TRUE(page[1].generated_images.empty());
  EXPECT_EQ(page[2].role, MessageRole::user);
  EXPECT_TRUE(page[2].is_edited);
}

TEST_F(MessageQueriesTest, SignedCountsCarriedThroughTheRecordAreStoredAsTheyWere) {
  add_card("c");
  ChatMessage m = message("m", "t");
  // Casting -3 gives 2^64 - 3, stored as signed -3, and 2^63 wraps to the smallest int64. Reading
  // back turns both negatives into 0, while the largest int64 survives.
  m.token_usage = TokenUsage{static_cast<std::uint64_t>(-3), 9223372036854775807u, 9223372036854775808u};
  ASSERT_TRUE(insert_chat_message(conn, m).has_value());
  EXPECT_THAT(rows(conn, "SELECT input_tokens, output_tokens, cached_tokens FROM chat_messages"),
              ElementsAre("-3|9223372036854775807|-9223372036854775808"));
  EXPECT_EQ(get_messages_page(conn, "c", -1, 0).value().at(0).token_usage, (TokenUsage{0, 9223372036854775807u, 0}));
}

TEST_F(MessageQueriesTest, Paging) {
  add_card("c");
  add_card("other");
  EXPECT_THAT(get_messages_page(conn, "c", 50, 0).value(), ElementsAre());
  EXPECT_EQ(count_messages(conn, "c").value(), 0);
  EXPECT_EQ(get_last_assistant_message(conn, "c").value(), std::nullopt);

  // Inserted out of time order, so the results show the page is sorted by created_at.
  for (auto m : {message("m2", "t2", MessageRole::assistant), message("m1", "t1", MessageRole::assistant),
                 message("m3", "t3"), message("m4", "t4", MessageRole::system)})
    ASSERT_TRUE(insert_chat_message(conn, m).has_value());
  ChatMessage elsewhere = message("x", "t9", MessageRole::assistant);
  elsewhere.card_id = "other";
  ASSERT_TRUE(insert_chat_message(conn, elsewhere).has_value());

  struct Case {
    std::int64_t limit, offset;
    std::vector<std::string> ids;
  };
  // A negative limit means no limit and offset -1 acts as 0, while limit 0 or an offset equal to
  // the row count gives nothing. The other card's t9 row never appears.
  const Case cases[] = {
      {50, 0, {"m1", "m2", "m3", "m4"}},
      {2, 1, {"m2", "m3"}},
      {-1, 0, {"m1", "m2", "m3", "m4"}},
      {-1, 3, {"m4"}},
      {1, -1, {"m1"}},
      {0, 0, {}},
      {10, 4, {}},
      {9223372036854775807, 0, {"m1", "m2", "m3", "m4"}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(ids(get_messages_page(conn, "c", c.limit, c.offset).value()), ElementsAreArray(c.ids))
        << c.limit << " " << c.offset;
  EXPECT_EQ(count_messages(conn, "c").value(), 4);
  // m2 at t2 is the newest assistant message, since m4 is a system message and x belongs to
  // another card.
  EXPECT_EQ(get_last_assistant_message(conn, "c").value()->message_id, "m2");
}

TEST_F(MessageQueriesTest, Errors) {
  add_card("c");
  EXPECT_EQ(insert_chat_message(conn, message("m", "t")).has_value(), true);
  // A repeated id fails on the unique constraint and a missing card on the foreign key, each with
  // the database's message after the prefix.
  EXPECT_EQ(insert_chat_message(conn, message("m", "t")).error(),
            "插入聊天消息失败: UNIQUE constraint failed: chat_messages.message_id");
  ChatMessage orphan = message("o", "t");
  orphan.card_id = "nobody";
  EXPECT_EQ(insert_chat_message(conn, orphan).error(), "插入聊天消息失败: FOREIGN KEY constraint failed");

  exec(
      "INSERT INTO chat_messages (message_id, card_id, role, content, input_tokens, created_at) "
      "VALUES ('n', 'c', 'assistant', 'x', NULL, 't2')");
  // The planted NULL fails the whole page read and the last-assistant lookup, each with its own
  // prefix but the same column detail.
  EXPECT_EQ(get_messages_page(conn, "c", 50, 0).error(),
            "读取行失败: column 6 (input_tokens): expected INTEGER, found NULL");
  EXPECT_EQ(get_last_assistant_message(conn, "c").error(),
            "查询最后助手消息失败: column 6 (input_tokens): expected INTEGER, found NULL");
}

TEST_F(MessageQueriesTest, QueryPlansUseTheCardTimeIndex) {
  // Both statements must search idx_chat_messages_created_at by card_id rather than scanning
  // chat_messages.
  for (std::string_view sql : {kMessagesPageSql, kLastAssistantMessageSql}) {
    auto plan = rows(conn, "EXPLAIN QUERY PLAN " + std::string(sql));
    std::string joined;
    for (const auto& step : plan) joined += step + "\n";
    EXPECT_THAT(joined, HasSubstr("idx_chat_messages_created_at (card_id=?)")) << sql;
    EXPECT_THAT(joined, Not(HasSubstr("SCAN chat_messages"))) << sql;
  }
}

}  // namespace
}  // namespace velmora::db
