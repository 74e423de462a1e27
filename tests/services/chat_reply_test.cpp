/*
 * Tests ChatReplyReader, which turns streamed chat-completion bytes into "chat-stream" events: a
 * delta event for each non-empty content piece, then either a done event with the joined text and
 * token counts or an error event for a failure the stream reports. Bytes arrive in arbitrary
 * chunks through feed; finish(prompt bytes) or stop() closes the reply and returns a StreamOutcome
 * matching the done event, and failure() holds the error message. Error events are emitted during
 * feed, so error cases never call finish. The request-body and prompt-size helpers are covered
 * last.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/channel.h"
#include "services/ai_service.h"

namespace velmora::services {
namespace {

// Every event must be named "chat-stream"; payloads are kept in order for a whole-list comparison.
struct RecordingSink final : EventSink {
  std::vector<std::string> payloads;
  void emit(std::string_view event, std::string payload) override {
    EXPECT_EQ(event, "chat-stream");
    payloads.push_back(std::move(payload));
  }
};

// Content is pasted unescaped, so callers pass text already in JSON-escaped form; delta_event and
// done_event work the same way, with keys in the order the reader writes them.
std::string delta_line(std::string_view content) {
  return "data: {\"choices\":[{\"delta\":{\"content\":\"" + std::string(content) + "\"}}]}\n";
}
std::string delta_event(std::string_view content) {
  return "{\"type\":\"delta\",\"content\":\"" + std::string(content) + "\"}";
}
std::string done_event(std::string_view text, long long in, long long out) {
  return "{\"type\":\"done\",\"full_content\":\"" + std::string(text) + "\",\"input_tokens\":" + std::to_string(in) +
         ",\"output_tokens\":" + std::to_string(out) + "}";
}

// Each case feeds exact chunks, then finishes with 10 prompt bytes (estimated as 15).
TEST(ChatReplyReader, FinishedReplies) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> events;
  };
  // Without usage, output tokens are estimated from the joined content bytes times 1.5, rounded
  // down: 3 bytes give 4, "ab" gives 3, and the six decoded bytes of the escapes case give 9. A
  // reported count replaces the estimate and a later usage line replaces an earlier one, but a
  // reported prompt count of 0 keeps the estimate, a null count changes nothing, and negatives
  // pass through. Each of these lines is dropped whole: null or repeated choices, non-string
  // content, a non-integer count, a null choice, no "data:" prefix. Lines after [DONE] are still
  // read.
  const Case cases[] = {
      {"line and character split across chunks",
       {"data: {\"choices\":[{\"delta\":{\"content\":\"\xE4\xBD", "\xA0\"}}]}", "\r\n"},
       {delta_event("你"), done_event("你", 15, 4)}},
      {"two choices give two deltas, empty content none",
       {"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}},{\"delta\":{\"content\":\"\"}},"
        "{\"delta\":{}},{},{\"delta\":{\"content\":\"b\"},\"finish_reason\":\"stop\",\"index\":1}]}\n"},
       {delta_event("a"), delta_event("b"), done_event("ab", 15, 3)}},
      {"usage: a later line overrides, a reported 0 is estimated",
       {"data: {\"choices\":[],\"usage\":{\"prompt_tokens\":5,\"completion_tokens\":7}}\n",
        "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":0,\"completion_tokens\":9}}\n"},
       {done_event("", 15, 9)}},
      {"completion_tokens null leaves the count, a later 12 sets it",
       {"data: {\"choices\":[],\"usage\":{\"prompt_tokens\":3,\"completion_tokens\":null}}\n" + delta_line("x") +
        "data: {\"choices\":[],\"usage\":{\"completion_tokens\":12}}\n"},
       {delta_event("x"), done_event("x", 3, 12)}},
      {"usage-only line without choices keeps its counts",
       {delta_line("x") + "data: {\"usage\":{\"prompt_tokens\":21,\"completion_tokens\":34}}\n"},
       {delta_event("x"), done_event("x", 21, 34)}},
      {"choices null and a repeated choices key drop the whole line",
       {"data: {\"choices\":null,\"usage\":{\"prompt_tokens\":8,\"completion_tokens\":8}}\n"
        "data: {\"choices\":[],\"choices\":[],\"usage\":{\"prompt_tokens\":8,\"completion_tokens\":8}}\n"
        "data: {\"choices\":[{\"delta\":{\"content\":1}}]}\n"
        "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":1e2}}\n"
        "data: {\"choices\":[null]}\n" +
        delta_line("z") + "x\n"},
       {delta_event("z"), done_event("z", 15, 1)}},
      {"negative counts are kept as reported",
       {"data: {\"usage\":{\"prompt_tokens\":-4,\"completion_tokens\":-2}}\n"},
       {done_event("", -4, -2)}},
      {"an invalid byte in content becomes U+FFFD and the line is kept",
       {delta_line("a\xFF"
                   "b")},
       {delta_event("a\xEF\xBF\xBD"
                    "b"),
        done_event("a\xEF\xBF\xBD"
                   "b",
                   15, 7)}},
      {"a plain JSON object body: no delta, input estimated",
       {"{\"id\":\"x\",\"choices\":[{\"message\":{\"content\":\"hi\"}}]}\n"},
       {done_event("", 15, 0)}},
      {"lines after [DONE] are read; the last line without LF is not",
       {"data: [DONE]\n" + delta_line("p") + "data: {\"choices\":[{\"delta\":{\"content\":\"q\"}}]}"},
       {delta_event("p"), done_event("p", 15, 1)}},
      {"escapes in events",
       {delta_line("\\\"q\\\\/\\u0001\\t")},
       {delta_event("\\\"q\\\\/\\u0001\\t"), done_event("\\\"q\\\\/\\u0001\\t", 15, 9)}},
  };
  // A fresh sink and reader for each case, so no buffered bytes or counts carry over.
  for (const Case& c : cases) {
    RecordingSink sink;
    ChatReplyReader reader(sink);
    for (const std::string& chunk : c.chunks) reader.feed(chunk);
    reader.finish(10);
    EXPECT_EQ(sink.payloads, c.events) << c.name;
  }
}

// The message goes through nlohmann::json so quotes inside it, as in the compact-JSON cases, are
// escaped; the hand-built helpers above do no escaping.
std::string error_event(std::string_view message) {
  return "{\"type\":\"error\",\"message\":" + nlohmann::json(message).dump() + "}";
}

// Each case feeds one chunk; an error fails the reply at its line and nothing after it is read.
TEST(ChatReplyReader, ErrorsReportedInTheStream) {
  struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> events;  // the last is the error, when there is a message
    std::optional<std::string> message;
  };
  // A numeric code of 400 maps to the shared status wording: the status text, then the provider's
  // message.
  const std::string exceeded = "请求失败 (400 Bad Request): the request exceeds the available context size";
  // The status comes from a numeric code, else a numeric status member; a whole float counts, but
  // a value outside 400-599 or with a fraction falls back to the plain model-error message. An
  // empty or missing message is replaced by the error object's compact JSON with keys sorted. Only
  // an object or string error fails the reply; null, a list or a number is ignored. An "error:"
  // line counts only when it holds one JSON object and is in lower case, and an "event: error"
  // line adds nothing by itself.
  const Case cases[] = {
      {"error line with a status code, then [DONE]",
       "error: {\"code\":400,\"message\":\"the request exceeds the available context size\","
       "\"type\":\"invalid_request_error\"}\n\ndata: [DONE]\n\n",
       {},
       exceeded},
      {"error line without the space", "error:{\"message\":\"x\"}\n", {}, "模型返回错误: x"},
      {"data line with an error object, status 429",
       "data: {\"error\":{\"message\":\"slow\",\"code\":429}}\n",
       {},
       "API 额度不足或请求过于频繁"},
      {"status member when code is not numeric",
       "data: {\"error\":{\"message\":\"m\",\"code\":\"overloaded\",\"status\":503}}\n",
       {},
       "AI 服务暂时不可用 (503 Service Unavailable)"},
      {"whole float code 401.0", "data: {\"error\":{\"code\":401.0,\"message\":\"k\"}}\n", {}, "API Key 无效或已过期"},
      {"code outside 400-599 or not whole",
       "data: {\"error\":{\"code\":1001,\"status\":400.5,\"message\":\"busy\"}}\n",
       {},
       "模型返回错误: busy"},
      {"string code",
       "data: {\"error\":{\"message\":\"no such model\",\"code\":\"model_not_found\"}}\n",
       {},
       "模型返回错误: no such model"},
      {"no message: the compact JSON",
       "data: {\"error\":{\"type\":\"t\",\"code\":7, \"message\":\"\"}}\n",
       {},
       "模型返回错误: {\"code\":7,\"message\":\"\",\"type\":\"t\"}"},
      {"code without message: the JSON is the body text",
       "data: {\"error\":{\"code\":400}}\n",
       {},
       "请求失败 (400 Bad Request): {\"code\":400}"},
      {"error string", "data: {\"error\":\"quota gone\"}\n", {}, "模型返回错误: quota gone"},
      {"after two deltas; later lines unread",
       delta_line("a") + delta_line("b") + "data: {\"error\":\"cut\"}\n" + delta_line("late") +
           "error: {\"message\":\"second\"}\n",
       {delta_event("a"), delta_event("b")},
       "模型返回错误: cut"},
      {"event: error before the data line",
       "event: error\ndata: {\"error\":{\"message\":\"e\"}}\n",
       {},
       "模型返回错误: e"},
      {"error null is no error",
       "data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}],\"error\":null}\n",
       {delta_event("ok"), done_event("ok", 15, 3)},
       std::nullopt},
      {"error list or number is no error",
       "data: {\"error\":[1]}\ndata: {\"error\":5}\n" + delta_line("k"),
       {delta_event("k"), done_event("k", 15, 1)},
       std::nullopt},
      {"error lines that are not one object, and ERROR:",
       "error: oops\nerror: [1]\nerror:\nERROR: {\"message\":\"x\"}\n" + delta_line("k"),
       {delta_event("k"), done_event("k", 15, 1)},
       std::nullopt},
      {"content that says error",
       delta_line("error"),
       {delta_event("error"), done_event("error", 15, 7)},
       std::nullopt},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    ChatReplyReader reader(sink);
    reader.feed(c.stream);
    std::vector<std::string> events = c.events;
    // The error event was already emitted during feed, so finish is skipped; otherwise finish(10)
    // adds the done event.
    if (c.message) {
      events.push_back(error_event(*c.message));
    } else {
      reader.finish(10);
    }
    EXPECT_EQ(reader.failure(), c.message) << c.name;
    EXPECT_EQ(sink.payloads, events) << c.name;
  }
}

// stop() reports counts as they stand without estimating: the reported completion 0 stays 0 and,
// with no prompt size given, input is 0. The partial "data: {\"ch" line is dropped, and bytes fed
// after the stop emit nothing.
TEST(ChatReplyReader, StopKeepsCountsAsTheyStandAndDropsPendingBytes) {
  RecordingSink sink;
  ChatReplyReader reader(sink);
  reader.feed(delta_line("a") + "data: {\"choices\":[],\"usage\":{\"completion_tokens\":0}}\n" + "data: {\"ch");
  const StreamOutcome outcome = reader.stop();
  reader.feed("oices\":[{\"delta\":{\"content\":\"late\"}}]}\n");
  EXPECT_EQ(outcome, (StreamOutcome{"a", 0, 0}));
  EXPECT_EQ(sink.payloads, (std::vector<std::string>{delta_event("a"), done_event("a", 0, 0)}));
}

TEST(ChatReplyReader, OutcomeMatchesTheDoneEvent) {
  RecordingSink sink;
  ChatReplyReader reader(sink);
  reader.feed(delta_line("你好") + delta_line("!"));
  // 1000 prompt bytes estimate to 1500; the content is 7 bytes, two three-byte characters and "!",
  // so 7 × 1.5 = 10.5 rounds down to 10.
  EXPECT_EQ(reader.finish(1000), (StreamOutcome{"你好!", 1500, 10}));
}

TEST(ChatRequest, BodyBytesAndPromptSize) {
  const std::vector<ChatCompletionMessage> messages = {
      {"system", "规则"}, {"User", "a\"b\\c\n\b\f\r\t\x01/é"}, {"assistant", ""}};
  EXPECT_EQ(chat_request_body(messages, "m/1"),
            R"({"messages":[{"content":"规则","role":"system"},)"
            R"({"content":"a\"b\\c\n\b\f\r\t\u0001/é","role":"User"},{"content":"","role":"assistant"}],)"
            R"("model":"m/1","stream":true,"stream_options":{"include_usage":true}})");
  EXPECT_EQ(prompt_content_bytes(messages), 6u + 14u);
}

}  // namespace
}  // namespace velmora::services
