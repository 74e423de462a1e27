// Prompt messages, stream lines and the stream event payload.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "json/document.h"
#include "models/wire.h"

namespace velmora {
namespace {

TEST(WireRecords, PromptMessages) {
  // Keys may come in any order, unknown keys such as "name" and "extra" are skipped, and the role
  // is any string, not a fixed set.
  auto messages = chat_completion_messages_from_json(
      R"([{"role":"system","content":""},{"content":"嗨","role":"narrator","name":"x","extra":[{}]}])");
  ASSERT_TRUE(messages.has_value()) << messages.error();
  ASSERT_EQ(messages->size(), 2u);
  EXPECT_EQ((*messages)[1], (ChatCompletionMessage{"narrator", "嗨"}));
  // Untyped objects keep their keys in byte order; undeclared keys are not sent.
  EXPECT_EQ(json::write_document(chat_completion_messages_to_value(*messages)),
            R"([{"content":"","role":"system"},{"content":"嗨","role":"narrator"}])");
  // Whitespace inside and around an empty array is accepted.
  EXPECT_TRUE(chat_completion_messages_from_json(" [ ] ").value().empty());
  // An empty list writes as [] and not null.
  EXPECT_EQ(json::write_document(chat_completion_messages_to_value({})), "[]");
}

TEST(WireRecords, PromptMessageErrors) {
  const std::pair<std::string, std::string> rows[] = {
      {R"([{"role":"user"}])", "missing field `content` at line 1 column 16"},
      {R"([{}])", "missing field `role` at line 1 column 3"},
      {R"([{"role":"user","content":[{"type":"text","text":"hi"}]}])",
       "invalid type: sequence, expected a string at line 1 column 26"},
      {R"([{"role":null,"content":""}])", "invalid type: null, expected a string at line 1 column 13"},
      {R"(["hi"])", R"(invalid type: string "hi", expected struct ChatCompletionMessage at line 1 column 5)"},
      {R"([["user","hi"]])", "invalid type: sequence, expected struct ChatCompletionMessage at line 1 column 1"},
      {R"({"role":"user","content":""})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([{"role":"user","content":"","role":"user"}])", "duplicate field `role` at line 1 column 35"},
  };
  for (const auto& [text, want] : rows) {
    auto r = chat_completion_messages_from_json(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), want) << text;
  }
}

// This builds the expected line from its choices. Usage defaults to none, which is also how a null
// or absent usage reads.
SseResponse line(std::vector<SseChoice> choices, std::optional<SseUsage> usage = std::nullopt) {
  return SseResponse{std::move(choices), std::move(usage)};
}

TEST(WireRecords, StreamLines) {
  const std::pair<std::string, SseResponse> rows[] = {
      {R"({"id":"x","object":"chat.completion.chunk","created":1,"model":"m",)"
       R"("choices":[{"index":0,"delta":{"role":"assistant","content":"你"},"finish_reason":null}]})",
       line({SseChoice{SseDelta{"你"}, std::nullopt}})},
      {R"({"choices":[{"delta":{"role":"assistant"}}]})", line({SseChoice{SseDelta{}, std::nullopt}})},
      {R"({"choices":[{"finish_reason":"stop"}],"usage":null})", line({SseChoice{std::nullopt, "stop"}})},
      {R"({"choices":[{"delta":null,"finish_reason":"length"}]})", line({SseChoice{std::nullopt, "length"}})},
      {R"({"choices":[],"usage":{"prompt_tokens":10,"completion_tokens":20,"total_tokens":30,)"
       R"("prompt_tokens_details":{"cached_tokens":0}}})",
       line({}, SseUsage{10, 20})},
      // A usage-only line keeps its counts.
      {R"({"id":"x","usage":{"prompt_tokens":7,"completion_tokens":9}})", line({}, SseUsage{7, 9})},
      {R"({"choices":[],"usage":{"prompt_tokens":-3}})", line({}, SseUsage{-3, std::nullopt})},
      {R"({"choices":[],"usage":{"prompt_tokens":null,"completion_tokens":9223372036854775807}})",
       line({}, SseUsage{std::nullopt, std::numeric_limits<std::int64_t>::max()})},
      {R"({"choices":[{"delta":{"content":null}}]})", line({SseChoice{SseDelta{}, std::nullopt}})},
      {"{}", line({})},
  };
  for (const auto& [text, want] : rows) {
    auto r = sse_response_from_json(text);
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error();
    EXPECT_EQ(*r, want) << text;
  }
}

TEST(WireRecords, StreamLineErrors) {
  const std::pair<std::string, std::string> rows[] = {
      {R"({"choices":null,"usage":{"prompt_tokens":1}})",
       "invalid type: null, expected a sequence at line 1 column 15"},
      {R"({"choices":[{"delta":{"content":"x"}}],"usage":{"prompt_tokens":12.0}})",
       "invalid type: floating point `12.0`, expected i64 at line 1 column 68"},
      {R"({"choices":[],"usage":{"completion_tokens":9223372036854775808}})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 62"},
      {R"({"choices":{}})", "invalid type: map, expected a sequence at line 1 column 11"},
      {R"({"choices":[1]})", "invalid type: integer `1`, expected struct SseChoice at line 1 column 13"},
      {R"({"choices":[{"delta":"x"}]})", R"(invalid type: string "x", expected struct SseDelta at line 1 column 24)"},
      {R"({"choices":[],"usage":[1,2]})", "invalid type: sequence, expected struct SseUsage at line 1 column 22"},
      {R"({"choices":[{"delta":{"content":1}}]})", "invalid type: integer `1`, expected a string at line 1 column 33"},
      {R"({"choices":[],"choices":[]})", "duplicate field `choices` at line 1 column 23"},
      {"[DONE]", "invalid type: sequence, expected struct SseResponse at line 1 column 0"},
      {R"({"choices":[]} x)", "trailing characters at line 1 column 16"},
  };
  for (const auto& [text, want] : rows) {
    auto r = sse_response_from_json(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), want) << text;
  }
}

TEST(WireRecords, StreamEvents) {
  const std::pair<ChatStreamEvent, std::string> rows[] = {
      {ChatStreamDelta{.content = "a\"b\\c\nd\te\x1b\x7f/你好\b\f\r\x01"},
       R"({"type":"delta","content":"a\"b\\c\nd\te\u001b)"
       "\x7f"
       R"(/你好\b\f\r\u0001"})"},
      {ChatStreamDelta{}, R"({"type":"delta","content":""})"},
      {ChatStreamDone{.full_content = "全文", .input_tokens = 0, .output_tokens = 0},
       R"({"type":"done","full_content":"全文","input_tokens":0,"output_tokens":0})"},
      {ChatStreamDone{
           .full_content = "", .input_tokens = -5, .output_tokens = std::numeric_limits<std::int64_t>::min()},
       R"({"type":"done","full_content":"","input_tokens":-5,"output_tokens":-9223372036854775808})"},
      {ChatStreamError{.message = "API Key 无效或已过期"}, R"({"type":"error","message":"API Key 无效或已过期"})"},
  };
  // Each event is written by itself, and the result is compared to the whole expected text.
  for (const auto& [event, want] : rows) EXPECT_EQ(chat_stream_event_to_json(event), want);
}

}  // namespace
}  // namespace velmora
