/*
 * Tests send_message, regenerate_last and stop_generation end to end against FakeProvider. It
 * plays scripted SSE bodies whose gates hold a stream until the test releases them. Each case
 * checks the chat-stream event payloads, the reply or error text, the chat_messages rows and the
 * token usage rows together. Calls that run to completion use app.invoke. Stop cases instead start
 * the turn with app.start and drain deliveries, because the stop has to land while the turn is
 * still reading. The cases show that failures store nothing, that a stop keeps the text received
 * so far, and that regenerate_last replaces the last reply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chat_fixture.h"

namespace velmora::testing {
namespace {

using ChatTurn = ChatTest;

// The ": keep-alive" comment line sits between the deltas and must be skipped. The usage chunk has
// empty choices. The turn's text is "Hel" + "lo" = "Hello", with 11 input and 2 output tokens.
const std::string kReply =
    delta_line("Hel") + ": keep-alive\n" + delta_line("lo") + usage_line(11, 2) + "data: [DONE]\n\n";

TEST_F(ChatTurn, StoresThePlayerMessageTheReplyAndItsTokenRow) {
  struct Case {
    const char* name;
    std::string messages;
    std::vector<std::string> player;  // the stored player row, if any
  };
  // The stored player row is the last element whose role is exactly "user": "b" in the second
  // case, even with an assistant element after it. "User" does not match, so in the last two cases
  // only the reply is stored.
  const Case cases[] = {
      {"one user element", R"([{"role":"system","content":"s"},{"role":"user","content":"hi"}])", {"hi"}},
      {"trailing assistant element",
       R"([{"role":"user","content":"a"},{"role":"user","content":"b"},)"
       R"({"role":"assistant","content":"x"}])",
       {"b"}},
      {"no user element", R"([{"role":"system","content":"s"}])", {}},
      {"User is not user", R"([{"role":"User","content":"U"}])", {}},
  };
  for (const Case& c : cases) {
    // Clearing the table first makes the row counts and indexes below describe this case alone.
    exec("DELETE FROM chat_messages");
    fake.script(stream_of(kReply));
    const InvokeResult r = app.invoke("send_message", turn_args(c.messages));
    ASSERT_TRUE(r.ok) << c.name << ": " << r.body;
    EXPECT_EQ(r.body, "\"Hello\"") << c.name;
    EXPECT_EQ(payloads(r.events),
              (std::vector<std::string>{delta_event("Hel"), delta_event("lo"), done_event("Hello", 11, 2)}))
        << c.name;

    const std::vector<Row> stored = rows();
    // Expected rows: the player row when there is one, plus exactly one reply row.
    ASSERT_EQ(stored.size(), c.player.size() + 1) << c.name;
    if (!c.player.empty()) {
      EXPECT_EQ(stored[0].role, "user");
      EXPECT_EQ(stored[0].content, c.player[0]);
      // The player row carries no token counts. They go on the reply and its usage row.
      EXPECT_EQ(stored[0].input_tokens + stored[0].output_tokens, 0);
      // created_at strings in one fixed format compare in time order, so the player row sorts
      // before the reply.
      EXPECT_LT(stored[0].created_at, stored[1].created_at) << c.name;
    }
    const Row& reply = stored.back();
    EXPECT_EQ((std::vector<std::string>{reply.role, reply.content}), (std::vector<std::string>{"assistant", "Hello"}));
    EXPECT_EQ(reply.input_tokens, 11);
    EXPECT_EQ(reply.output_tokens, 2);
    // Stored timestamps are written with a +00:00 offset.
    EXPECT_TRUE(reply.created_at.ends_with("+00:00")) << reply.created_at;
    const auto tokens = token_rows();
    ASSERT_FALSE(tokens.empty());
    // The usage row points at the reply's message_id and records the requested model name with the
    // same counts.
    EXPECT_EQ(tokens[0].message_id, reply.message_id);
    EXPECT_EQ(tokens[0].model_id, "model-x");
    EXPECT_EQ(tokens[0].input_tokens, 11);
    EXPECT_EQ(tokens[0].output_tokens, 2);
  }
}

TEST_F(ChatTurn, RequestOnTheWire) {
  fake.script(stream_of(kReply));
  const std::string messages =
      R"([{"role":"User","content":"a\"b\\c\n\u0001/é","extra":[1,{"k":null}]},{"role":"assistant","content":"你"}])";
  Json args = turn_args(messages);
  // A base URL ending in "/v1/" still gives a single slash before chat/completions.
  args["apiBaseUrl"] = fake.base_url() + "/v1/";
  ASSERT_TRUE(app.invoke("send_message", args).ok);
  const RecordedRequest req = fake.requests().at(0);
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/v1/chat/completions");
  EXPECT_EQ(req.header("Authorization"), std::string("Bearer ") + kKey);
  EXPECT_EQ(req.header("Content-Type"), "application/json");
  // The body always asks for streaming and for usage inside the stream through
  // stream_options.include_usage.
  EXPECT_EQ(req.body,
            R"({"messages":[{"content":"a\"b\\c\n\u0001/é","role":"User"},{"content":"你","role":"assistant"}],)"
            R"("model":"model-x","stream":true,"stream_options":{"include_usage":true}})");
}

TEST_F(ChatTurn, APastedBaseUrlIsTrimmed) {
  for (const char* command : {"send_message", "regenerate_last"}) {
    fake.script(stream_of(kReply));
    Json args = turn_args(R"([{"role":"user","content":"hi"}])");
    // Leading spaces and the trailing newline are trimmed for both commands before the URL is
    // used.
    args["apiBaseUrl"] = "  " + fake.base_url() + "/v1\n";
    EXPECT_TRUE(app.invoke(command, args).ok) << command;
    EXPECT_EQ(fake.requests().back().path, "/v1/chat/completions") << command;
  }
}

TEST_F(ChatTurn, HistoryReadsBackTheTurn) {
  // This stream has no [DONE] line and ends when the body ends. Its usage reports -3 input tokens.
  fake.script(stream_of(delta_line("ok") + usage_line(-3, 5)));
  ASSERT_TRUE(app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])")).ok);
  const InvokeResult history = app.invoke("get_chat_history", {{"cardId", kCard}, {"limit", 10}, {"offset", 0}});
  ASSERT_TRUE(history.ok) << history.body;
  const Json page = Json::parse(Json::parse(history.body).get<std::string>());
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0]["role"], "user");
  EXPECT_EQ(page[1]["role"], "assistant");
  EXPECT_LT(page[0]["createdAt"].get<std::string>(), page[1]["createdAt"].get<std::string>());
  EXPECT_TRUE(page[1]["createdAt"].get<std::string>().ends_with("+00:00"));
  // A negative reported count is stored as it came and reads back as 0.
  EXPECT_EQ(page[1]["tokenUsage"], (Json{{"inputTokens", 0}, {"outputTokens", 5}, {"cachedTokens", nullptr}}));
  // Both stored copies keep the raw -3. Only the history view shows 0.
  EXPECT_EQ(rows().back().input_tokens, -3);
  EXPECT_EQ(token_rows().at(0).input_tokens, -3);
}

TEST_F(ChatTurn, UnknownCardStreamsThenFailsToStore) {
  // Streaming and the done event complete before the store. The insert then fails on the foreign
  // key because the card is not in the index, so the call fails after the client has already seen
  // done.
  fake.script(stream_of(delta_line("x")));
  const InvokeResult r = app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])", "no-such-card"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, "插入聊天消息失败: FOREIGN KEY constraint failed");
  EXPECT_EQ(payloads(r.events), (std::vector<std::string>{delta_event("x"), done_event("x", 3, 1)}));
}

TEST_F(ChatTurn, FailedRequestsStoreNothing) {
  struct Case {
    const char* name;
    ScriptedResponse response;
    std::string error;
    std::vector<std::string> events;
  };
  // The Content-Length header promises 1000 bytes but only one delta is sent. The read fails after
  // that delta has already gone out as an event.
  ScriptedResponse lie = stream_of(delta_line("a"));
  lie.framing = Framing::kContentLength;
  lie.content_length = 1000;
  // 401 and 503 map to fixed texts, and 400 includes the response body verbatim, inner newline and
  // all. Each failure also reaches the client as exactly one error event with the same message.
  const Case cases[] = {
      {"401",
       {.status = 401, .steps = {Step::write("no")}},
       "API Key 无效或已过期",
       {error_event("API Key 无效或已过期")}},
      {"503",
       {.status = 503, .steps = {Step::write("down")}},
       "AI 服务暂时不可用 (503 Service Unavailable)",
       {error_event("AI 服务暂时不可用 (503 Service Unavailable)")}},
      {"400 with body",
       {.status = 400, .steps = {Step::write("{\"error\":\"bad\"}\nline 2")}},
       "请求失败 (400 Bad Request): {\"error\":\"bad\"}\nline 2",
       {error_event("请求失败 (400 Bad Request): {\"error\":\"bad\"}\nline 2")}},
      {"Content-Length lie after one delta", lie, "流读取错误: ", {delta_event("a")}},
  };
  for (const Case& c : cases) {
    fake.script(c.response);
    const InvokeResult r = app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])"));
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_TRUE(r.body.starts_with(c.error)) << c.name << ": " << r.body;
    EXPECT_EQ(payloads(r.events), c.events) << c.name;
  }
  // Checked once after all four cases: none of the failures wrote a message row or a usage row.
  EXPECT_EQ(rows(), std::vector<Row>{});
  EXPECT_TRUE(token_rows().empty());
}

TEST_F(ChatTurn, RefusedRequestsSendNothingAndShowNoKey) {
  struct Case {
    std::string key;
    std::string base_url;
    std::string error_prefix;
  };
  // Keys containing CR/LF, a tab or DEL are refused as header values. A base URL with no scheme,
  // or an ftp scheme, is refused as well.
  const Case cases[] = {
      {"sk-a\r\nX-Injected: 1", fake.base_url(), "网络请求失败: invalid header value"},
      {"sk-a\tb", fake.base_url(), "网络请求失败: invalid header value"},
      {"sk-a\x7f", fake.base_url(), "网络请求失败: invalid header value"},
      {kKey, "127.0.0.1:" + std::to_string(fake.port()), "网络请求失败: "},
      {kKey, "ftp://127.0.0.1:" + std::to_string(fake.port()), "网络请求失败: "},
  };
  for (const Case& c : cases) {
    Json args = turn_args(R"([{"role":"user","content":"hi"}])");
    args["apiKey"] = c.key;
    args["apiBaseUrl"] = c.base_url;
    const InvokeResult r = app.invoke("send_message", args);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.starts_with(c.error_prefix)) << r.body;
    // The error text never echoes the key, not even its first characters.
    EXPECT_EQ(r.body.find(c.key), std::string::npos) << r.body;
    EXPECT_EQ(r.body.find("sk-a"), std::string::npos) << r.body;
    // A refused request emits no chat-stream event at all.
    EXPECT_TRUE(r.events.empty());
  }
  // Across all five cases the provider received no request.
  EXPECT_EQ(fake.request_count(), 0u);
  EXPECT_EQ(rows(), std::vector<Row>{});
}

TEST_F(ChatTurn, ParseErrorNamesTheMissingField) {
  const InvokeResult r = app.invoke("send_message", turn_args(R"([{"role":"user"}])"));
  // A message without content fails parsing with the field's name and position, and no request is
  // sent.
  EXPECT_EQ(r.body, "解析消息 JSON 失败: missing field `content` at line 1 column 16");
  EXPECT_EQ(fake.request_count(), 0u);
}

// ---- errors the provider reports inside a 200 stream ----

using StreamError = ChatTest;

// kErrorLine's code 400 and message are reported in the same form as an HTTP 400 reply in the case
// above.
const std::string kExceeded = "请求失败 (400 Bad Request): the request exceeds the available context size";
const std::string kErrorLine =
    "error: {\"code\":400,\"message\":\"the request exceeds the available context size\","
    "\"type\":\"invalid_request_error\"}\n\ndata: [DONE]\n\n";
// The second form: a data line whose JSON carries a non-null error object.
const std::string kErrorData = "data: {\"error\":{\"message\":\"upstream overloaded\",\"type\":\"server_error\"}}\n\n";

// Both forms fail send_message and regenerate_last with one `error` event and write nothing; the
// provider then holds the connection open, which must not hold the call.
TEST_F(StreamError, FailsTheTurnAndKeepsTheRows) {
  fake.script(stream_of(delta_line("R1")));
  // One successful turn leaves a user row, a reply row and one usage row. All the failures below
  // must keep them.
  ASSERT_TRUE(app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])")).ok);
  const std::vector<Row> before = rows();
  struct Case {
    const char* form;
    std::string body;
    std::string message;
  };
  const Case cases[] = {{"error line", kErrorLine, kExceeded},
                        {"data line", kErrorData, "模型返回错误: upstream overloaded"}};
  HangBreaker held([&] { fake.release("held"); });
  for (const Case& c : cases) {
    for (const char* command : {"send_message", "regenerate_last"}) {
      SCOPED_TRACE(std::string(c.form) + " " + command);
      // After the error the script waits on gate "held". The call must end on the error alone, and
      // the "late" delta behind the gate never becomes an event.
      fake.script({.steps = {Step::write(c.body), Step::gate("held"), Step::write(delta_line("late"))}});
      const InvokeResult r = app.invoke(command, turn_args(R"([{"role":"user","content":"again"}])"));
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.body, c.message);
      EXPECT_EQ(payloads(r.events), std::vector<std::string>{error_event(c.message)});
      // A failed regenerate_last keeps the old reply, and a failed send_message adds no player
      // row.
      EXPECT_EQ(rows(), before);
      // Still only the first turn's usage row.
      EXPECT_EQ(token_rows().size(), 1u);
    }
  }
}

TEST_F(StreamError, AfterTwoDeltasTheTurnFails) {
  // Deltas already emitted stay in the event list, but once the stream reports an error nothing is
  // stored.
  fake.script(stream_of(delta_line("a") + delta_line("b") + kErrorLine));
  const InvokeResult r = app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.body, kExceeded);
  EXPECT_EQ(payloads(r.events), (std::vector<std::string>{delta_event("a"), delta_event("b"), error_event(kExceeded)}));
  EXPECT_EQ(rows(), std::vector<Row>{});
  EXPECT_TRUE(token_rows().empty());
}

// The stop is seen when the error's chunk arrives: that chunk is dropped unread and the partial
// reply is stored as after any stop.
TEST_F(StreamError, AStopBeforeTheErrorWins) {
  // One delta, then a wait on "go", then the error chunk, then silence. stop_and_collect opens
  // "go" only after the stop has answered.
  fake.script({.steps = {Step::write(delta_line("a")), Step::gate("go"), Step::write(kErrorData), Step::silent()}});
  std::vector<Delivery> seen;
  start_and_wait_events("send_message", turn_args(R"([{"role":"user","content":"hi"}])"), "turn", 1, seen);
  for (Delivery& d : stop_and_collect("go")) seen.push_back(std::move(d));
  // The deliveries are the delta, a done event with zero counts, and the reply "a". The stop's own
  // answer has already been removed.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].body, done_event("a", 0, 0));
  EXPECT_EQ(seen[2].body, "\"a\"");
  ASSERT_EQ(rows().size(), 2u);
  // Rows are the player message and the partial reply "a".
  EXPECT_EQ(rows()[1].content, "a");
}

TEST_F(StreamError, ErrorNullIsNoError) {
  // An "error" key whose value is null does not fail the turn.
  fake.script(stream_of("data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}],\"error\":null}\n\n"));
  const InvokeResult r = app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])"));
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "\"ok\"");
  EXPECT_EQ(rows().size(), 2u);
}

// ---- stopping ----

using StopTest = ChatTest;

// stop_generation takes no arguments.
const Json kStop = Json::object();

// Nothing the client shows tells that the head has arrived, and a stop that comes before it ends
// the call as a request that could not be made (no row written). Such a try is made again.
TEST_F(StopTest, StopAfterTheHeadBeforeTheFirstChunkStoresAnEmptyReply) {
  std::vector<Delivery> out;
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Each attempt gets a new gate name, so a gate released in an earlier attempt cannot let this
    // script through. The request count grows by one per attempt.
    const std::string gate = "go" + std::to_string(attempt);
    fake.script({.steps = {Step::gate(gate), Step::write(delta_line("late")), Step::silent()}});
    app.start("send_message", turn_args(R"([{"role":"user","content":"hi"}])"), "turn");
    ASSERT_TRUE(fake.wait_for_requests(static_cast<std::size_t>(attempt) + 1));
    out = stop_and_collect(gate);
    // A stop that lands before the head gives one error delivery and no event. That attempt must
    // write nothing and is tried again.
    const bool before_the_head = out.size() == 1 && out[0].body == "网络请求失败: Callback aborted";
    if (!before_the_head) break;
    ASSERT_EQ(rows(), std::vector<Row>{});
  }
  // Here the head had arrived, so a done event with empty text and an empty reply follow.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].body, done_event("", 0, 0));
  EXPECT_EQ(out[1].body, "\"\"");
  const std::vector<Row> stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  // The stored reply is an assistant row with empty content and zero counts for both token fields.
  EXPECT_EQ((Row{stored[1].message_id, "assistant", "", 0, 0, stored[1].created_at}), stored[1]);
}

TEST_F(StopTest, StopAfterUsageKeepsTheCountsAndDropsTheNextChunk) {
  // Usage arrives before the gate, so the stop keeps its 40 and 50 tokens and the "late" chunk
  // after the gate is dropped.
  fake.script({.steps = {Step::write(delta_line("a") + usage_line(40, 50)), Step::gate("go"),
                         Step::write(delta_line("late")), Step::silent()}});
  std::vector<Delivery> seen;
  start_and_wait_events("send_message", turn_args(R"([{"role":"user","content":"hi"}])"), "turn", 1, seen);
  for (Delivery& d : stop_and_collect("go")) seen.push_back(std::move(d));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].body, delta_event("a"));
  EXPECT_EQ(seen[1].body, done_event("a", 40, 50));
  EXPECT_EQ(seen[2].body, "\"a\"");
  EXPECT_EQ(rows().back().output_tokens, 50);
}

TEST_F(StopTest, StopReachesASilentProvider) {
  // Gate "never" is never released, so only the stop can end this read.
  fake.script({.steps = {Step::write(delta_line("so far")), Step::gate("never")}});
  std::vector<Delivery> seen;
  start_and_wait_events("send_message", turn_args(R"([{"role":"user","content":"hi"}])"), "turn", 1, seen);
  for (Delivery& d : stop_and_collect()) seen.push_back(std::move(d));  // the gate is still closed
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].body, done_event("so far", 0, 0));
  EXPECT_EQ(seen[2].kind, Delivery::Kind::kOk);
}

// A provider that accepts the turn and never sends its head cannot hold it: the stop ends the
// call like a request that could not be made, with no event and no row written or replaced.
TEST_F(StopTest, StopEndsATurnWhoseHeadNeverComes) {
  fake.script(stream_of(delta_line("R1")));
  ASSERT_TRUE(app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])")).ok);
  const std::vector<Row> before = rows();
  for (const std::string command : {"send_message", "regenerate_last"}) {
    SCOPED_TRACE(command);
    const std::string gate = "head of " + command;
    // head_gate holds back the response head, so the request has been sent but no status or
    // headers arrive.
    fake.script({.head_gate = gate, .steps = {Step::write(delta_line("late"))}});
    const std::size_t sent = fake.request_count();
    app.start(command, turn_args(R"([{"role":"user","content":"again"}])"), "turn");
    // Waiting for the request count to rise ensures the stop comes after the provider has received
    // this request.
    ASSERT_TRUE(fake.wait_for_requests(sent + 1));
    std::vector<Delivery> out;
    {
      HangBreaker head([&] { fake.release(gate); });
      out = stop_and_collect();
    }
    ASSERT_EQ(out.size(), 1u);
    // With no head there is no done event and no reply, only this error.
    EXPECT_EQ(out[0].kind, Delivery::Kind::kErr);
    EXPECT_EQ(out[0].body, "网络请求失败: Callback aborted");
    // Neither command wrote or replaced a row, so regenerate_last left the earlier reply in place.
    EXPECT_EQ(rows(), before);
  }
}

TEST_F(StopTest, StopWhileIdleIsLost) {
  // A stop with nothing running answers ok, and the next turn streams and finishes in full.
  ASSERT_TRUE(app.invoke("stop_generation", kStop).ok);
  fake.script(stream_of(kReply));
  const InvokeResult r = app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])"));
  EXPECT_EQ(payloads(r.events),
            (std::vector<std::string>{delta_event("Hel"), delta_event("lo"), done_event("Hello", 11, 2)}));
}

// Ten streams wait on closed gates: the database lock is free and a stop answers at once, and
// it ends every stream with the text it had.
TEST_F(StopTest, ConcurrentTurnsAllStop) {
  constexpr int kTurns = 10;
  for (int i = 0; i < kTurns; ++i)
    fake.script({.steps = {Step::write(delta_line("t")), Step::gate("g" + std::to_string(i)),
                           Step::write(delta_line("late"))}});
  std::vector<Delivery> seen;
  for (int i = 0; i < kTurns; ++i)
    app.start("send_message", turn_args(R"([{"role":"user","content":"hi"}])"), "turn" + std::to_string(i));
  // All ten requests must reach the provider before any waiting on events starts.
  ASSERT_TRUE(fake.wait_for_requests(kTurns));
  auto count = [&seen](Delivery::Kind kind, std::string_view body) {
    return std::count_if(seen.begin(), seen.end(),
                         [&](const Delivery& d) { return d.kind == kind && d.body.starts_with(body); });
  };
  // Once each stream has emitted its first "t", all ten are parked on closed gates.
  wait_until(seen, [&] { return count(Delivery::Kind::kEvent, delta_event("t")) == kTurns; });

  // History answers "[]" while the streams are open: no row is written before a turn ends, and
  // this call is not held up by them.
  app.start("get_chat_history", {{"cardId", kCard}, {"limit", -1}, {"offset", 0}}, "history");
  wait_until(seen, [&] { return count(Delivery::Kind::kOk, "\"[]\"") == 1; });
  app.start("stop_generation", kStop, "stop");
  wait_until(seen, [&] { return count(Delivery::Kind::kOk, "null") == 1; });
  // Every turn ends with reply "t". The gates were never opened, so "late" never appears, and 20
  // rows remain: one player row and one reply per turn.
  wait_until(seen, [&] { return count(Delivery::Kind::kOk, "\"t\"") == kTurns; });
  EXPECT_EQ(count(Delivery::Kind::kEvent, done_event("t", 0, 0)), kTurns);
  EXPECT_EQ(count(Delivery::Kind::kEvent, delta_event("late")), 0);
  EXPECT_EQ(rows().size(), 2u * kTurns);
}

// ---- regenerate_last ----

using Regenerate = ChatTest;

TEST_F(Regenerate, ReplacesTheLastReply) {
  fake.script(stream_of(delta_line("R1")));
  ASSERT_TRUE(app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])")).ok);
  fake.script(stream_of(delta_line("R2") + usage_line(1, 2)));
  // The messages repeat the same user text. The expected rows show that regenerate_last adds no
  // second player row.
  const InvokeResult r = app.invoke("regenerate_last", turn_args(R"([{"role":"user","content":"hi"}])"));
  ASSERT_TRUE(r.ok) << r.body;
  EXPECT_EQ(r.body, "\"R2\"");
  const std::vector<Row> stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].content, "hi");
  EXPECT_EQ(stored[1].content, "R2");
  // The reply row is replaced, but the earlier usage row is kept beside the new one.
  EXPECT_EQ(token_rows().size(), 2u);
}

TEST_F(Regenerate, FailuresKeepTheOldReply) {
  fake.script(stream_of(delta_line("R1")));
  ASSERT_TRUE(app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])")).ok);
  // A 500 status fails regenerate_last, and the next call fails on unparsable messages. Neither
  // replaces R1.
  fake.script({.status = 500, .steps = {Step::write("x")}});
  const InvokeResult failed = app.invoke("regenerate_last", turn_args(R"([{"role":"user","content":"hi"}])"));
  EXPECT_EQ(failed.body, "AI 服务暂时不可用 (500 Internal Server Error)");
  const InvokeResult bad = app.invoke("regenerate_last", turn_args("nope"));
  EXPECT_TRUE(bad.body.starts_with("解析消息 JSON 失败: ")) << bad.body;
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1].content, "R1");
}

TEST_F(Regenerate, StoppedRegenerateReplacesTheReply) {
  fake.script(stream_of(delta_line("R1")));
  ASSERT_TRUE(app.invoke("send_message", turn_args(R"([{"role":"user","content":"hi"}])")).ok);
  fake.script({.steps = {Step::write(delta_line("part")), Step::gate("never")}});
  std::vector<Delivery> seen;
  start_and_wait_events("regenerate_last", turn_args(R"([{"role":"user","content":"hi"}])"), "regen", 1, seen);
  // Even when stopped, regenerate_last replaces R1 with the partial text received so far.
  stop_and_collect();
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1].content, "part");
}

TEST_F(Regenerate, CardWithoutRepliesGetsTheNewReply) {
  fake.script(stream_of(delta_line("R")));
  const InvokeResult r = app.invoke("regenerate_last", turn_args(R"([{"role":"user","content":"hi"}])"));
  ASSERT_TRUE(r.ok) << r.body;
  // With no earlier reply, regenerate_last stores only the new reply and no player row.
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].content, "R");
}

}  // namespace
}  // namespace velmora::testing
