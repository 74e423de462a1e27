// Chat messages with their token counts and generated images: compact and pretty writes, the
// image list reader and its messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "models/chat.h"

namespace velmora {
namespace {

ChatMessage full_message() {
  // Sets every optional member. The writes below show TokenUsage{12, 34, 5} as input, output and
  // cached tokens, and GeneratedImage's members in the order imageId, prompt, provider, size,
  // assetPath, createdAt, metadata.
  return ChatMessage{
      .message_id = "m1",
      .card_id = "c1",
      .role = MessageRole::assistant,
      .content = "你好\n\"/\"",
      .raw_content = "raw",
      .active_character_id = "ch1",
      .token_usage = TokenUsage{12, 34, 5},
      .generated_images = {GeneratedImage{"i1", "a cat", "openai", "1024x1024", "assets/x.png", "t0", "{\"seed\":1}"}},
      .created_at = "2026-01-01T00:00:00+00:00",
      .is_edited = true,
  };
}

ChatMessage bare_message() {
  // Leaves every optional unset: rawContent, activeCharacterId and tokenUsage write as null,
  // generatedImages as [], and isEdited as false.
  return ChatMessage{
      .message_id = "m2", .card_id = "c1", .role = MessageRole::system, .content = "", .created_at = "t"};
}

TEST(ChatRecords, CompactHistory) {
  // Members are written in a fixed order and not sorted, with the metadata string's quotes escaped
  // inside it.
  EXPECT_EQ(
      chat_messages_to_json({full_message(), bare_message()}),
      R"([{"messageId":"m1","cardId":"c1","role":"assistant","content":"你好\n\"/\"","rawContent":"raw",)"
      R"("activeCharacterId":"ch1","tokenUsage":{"inputTokens":12,"outputTokens":34,"cachedTokens":5},)"
      R"("generatedImages":[{"imageId":"i1","prompt":"a cat","provider":"openai","size":"1024x1024",)"
      R"("assetPath":"assets/x.png","createdAt":"t0","metadata":"{\"seed\":1}"}],)"
      R"("createdAt":"2026-01-01T00:00:00+00:00","isEdited":true},)"
      R"({"messageId":"m2","cardId":"c1","role":"system","content":"","rawContent":null,"activeCharacterId":null,)"
      R"("tokenUsage":null,"generatedImages":[],"createdAt":"t","isEdited":false}])");
  // An empty history writes as "[]".
  EXPECT_EQ(chat_messages_to_json({}), "[]");
  EXPECT_EQ(message_role_text(MessageRole::user), "user");
}

TEST(ChatRecords, PrettyExport) {
  ChatMessage m = bare_message();
  // An empty optional inside a present TokenUsage writes as null while the other counts write as
  // 0.
  m.token_usage = TokenUsage{0, 0, std::nullopt};
  // A default image writes "" for its plain strings and null for assetPath and metadata, the two
  // optional members.
  m.generated_images = {GeneratedImage{}};
  EXPECT_EQ(chat_messages_to_pretty_json({m}),
            "[\n"
            "  {\n"
            "    \"messageId\": \"m2\",\n"
            "    \"cardId\": \"c1\",\n"
            "    \"role\": \"system\",\n"
            "    \"content\": \"\",\n"
            "    \"rawContent\": null,\n"
            "    \"activeCharacterId\": null,\n"
            "    \"tokenUsage\": {\n"
            "      \"inputTokens\": 0,\n"
            "      \"outputTokens\": 0,\n"
            "      \"cachedTokens\": null\n"
            "    },\n"
            "    \"generatedImages\": [\n"
            "      {\n"
            "        \"imageId\": \"\",\n"
            "        \"prompt\": \"\",\n"
            "        \"provider\": \"\",\n"
            "        \"size\": \"\",\n"
            "        \"assetPath\": null,\n"
            "        \"createdAt\": \"\",\n"
            "        \"metadata\": null\n"
            "      }\n"
            "    ],\n"
            "    \"createdAt\": \"t\",\n"
            "    \"isEdited\": false\n"
            "  }\n"
            "]");
  // An empty list has no line breaks in the pretty form either.
  EXPECT_EQ(chat_messages_to_pretty_json({}), "[]");
}

TEST(ChatRecords, GeneratedImageRows) {
  const std::string kEmpty =
      R"({"imageId":"","prompt":"","provider":"","size":"","assetPath":null,"createdAt":"","metadata":null})";
  // Each row is read and then written compactly. Whitespace around the list is allowed, and absent
  // keys take "" or null. Explicit nulls are accepted for the optional members, unknown keys are
  // skipped, and keys given in any order are written in declared order. "ImageId" does not match
  // by case, so that element is all defaults.
  const std::pair<std::string, std::string> rows[] = {
      {"[]", "[]"},
      {" [ {} ] ", "[" + kEmpty + "]"},
      {R"([{"assetPath":null,"metadata":null,"extra":{"x":[1]}}])", "[" + kEmpty + "]"},
      {R"([{"metadata":"{\"a\":1}","createdAt":"t","assetPath":"p/q.png","size":"s","provider":"v","prompt":"猫","imageId":"i"}])",
       R"([{"imageId":"i","prompt":"猫","provider":"v","size":"s","assetPath":"p/q.png","createdAt":"t","metadata":"{\"a\":1}"}])"},
      {R"([{"ImageId":"x"},{"prompt":"p"}])",
       "[" + kEmpty +
           R"(,{"imageId":"","prompt":"p","provider":"","size":"","assetPath":null,"createdAt":"","metadata":null}])"},
  };
  for (const auto& [text, want] : rows) {
    auto images = generated_images_from_json(text);
    ASSERT_TRUE(images.has_value()) << text << ": " << images.error();
    EXPECT_EQ(generated_images_to_json(*images), want) << text;
  }
}

TEST(ChatRecords, GeneratedImageErrors) {
  // Scalars are reported at their last byte, such as null ending at column 31. A map or sequence
  // is reported at the byte before its opening bracket: the colon at 13 or 14, the outer `[` at 1,
  // or column 0 for a top-level object. A duplicate key is reported at its closing quote, column
  // 25.
  const std::pair<std::string, std::string> rows[] = {
      {R"([{"imageId":"a"},{"prompt":null}])", "invalid type: null, expected a string at line 1 column 31"},
      {R"([{"size":5}])", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"([{"metadata":{"a":1}}])", "invalid type: map, expected a string at line 1 column 13"},
      {R"([{"assetPath":[]}])", "invalid type: sequence, expected a string at line 1 column 14"},
      {R"([{"imageId":"a","imageId":"a"}])", "duplicate field `imageId` at line 1 column 25"},
      {R"([{}, "x"])", R"(invalid type: string "x", expected struct GeneratedImage at line 1 column 8)"},
      {R"([[]])", "invalid type: sequence, expected struct GeneratedImage at line 1 column 1"},
      {R"({"imageId":"a"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {"[{}", "EOF while parsing a list at line 1 column 3"},
  };
  for (const auto& [text, want] : rows) {
    auto images = generated_images_from_json(text);
    // Each malformed list must be refused with exactly the listed message.
    ASSERT_FALSE(images.has_value()) << text;
    EXPECT_EQ(images.error(), want) << text;
  }
}

}  // namespace
}  // namespace velmora
