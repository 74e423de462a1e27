// Card diagnosis and the connection test against the fake provider.
#include <gmock/gmock.h>

#include <fmt/format.h>

#include "commands/connection_test.h"
#include "commands/diagnosis.h"
#include "play_fixture.h"
#include "support/fake_provider/fake_provider.h"
#include "support/stalled_listener.h"
#include "support/temp_dir.h"

namespace velmora::testing {
namespace {

using ::testing::StartsWith;
using Json = nlohmann::json;

// Key of the default model; the tests look for it in the Authorization header.
const std::string kSecondKey = "sk-second-secret";

// Builds one model entry with zero prices and a fixed alias; an entry lacking alias is refused, as
// DiagnosisChecksInOrder shows.
std::string model(const std::string& id, const std::string& key, const std::string& url, const std::string& name) {
  return Json{{"modelId", id},
              {"alias", "a"},
              {"apiKey", key},
              {"apiBaseUrl", url},
              {"modelName", name},
              {"inputPricePerMillion", 0},
              {"outputPricePerMillion", 0},
              {"contextWindowSize", 0},
              {"enableAdvancedTokenStats", false}}
      .dump();
}

// A response framed by Content-Length whose body goes out in a single write.
ScriptedResponse reply(int status, std::string body) {
  ScriptedResponse r;
  r.status = status;
  r.framing = Framing::kContentLength;
  r.steps = {Step::write(std::move(body))};
  return r;
}

// A body that breaks off: more is declared than is ever written.
ScriptedResponse broken(int status) {
  // Writes 5 bytes of a declared 100, so the client sees the connection end mid-body.
  ScriptedResponse r = reply(status, "{\"cho");
  r.content_length = 100;
  return r;
}

// A port on which nothing listens.
std::string closed_url() {
  // The provider exists only inside this function, so the returned URL outlives its listener.
  FakeProvider gone;
  return gone.base_url();
}

class ModelCallTest : public PlayTest {
 protected:
  FakeProvider fake;

  // Two models; the default names the second, which points at the fake provider.
  void configure(const std::string& key = kSecondKey, const std::string& url = "") {
    // m1 points at port 1, so a request reaches the fake only if the default m2 is used. The
    // "/v1/" URL still yields "/v1/chat/completions", without a doubled slash.
    const std::string models = "[" + model("m1", "sk-first", "http://127.0.0.1:1", "first-model") + "," +
                               model("m2", key, url.empty() ? fake.base_url() + "/v1/" : url, "second-model") + "]";
    // INSERT OR REPLACE lets a test call configure again with another key or URL.
    exec(fmt::format("INSERT OR REPLACE INTO global_settings VALUES ('models', '{}'), ('default_model_id', 'm2')",
                     models));
  }
  std::string diagnose(const std::string& messages = "[]") {
    return call("diagnose_card", {{"messagesJson", messages}});
  }
  std::string probe(const std::string& key, const std::string& url, const std::string& name = "m-1") {
    return call("test_api_connection", {{"apiKey", key}, {"baseUrl", url}, {"modelName", name}});
  }
};

// The request keeps only role and content from each message, dropping name and extra, and adds the
// default model's name and stream false. The reply's content comes back unchanged, whitespace
// included, as a JSON string.
TEST_F(ModelCallTest, DiagnosisSendsTheDefaultModelsRequest) {
  configure();
  fake.script(reply(200, R"({"choices":[{"message":{"role":"assistant","content":"  ok\n"}}]})"));
  const std::string messages =
      R"([{"role":"system","content":"审查","name":"x","extra":{"a":1}},{"content":"c\"d","role":"user"}])";
  EXPECT_EQ(diagnose(messages), Json("  ok\n").dump());
  ASSERT_EQ(fake.request_count(), 1u);
  const RecordedRequest request = fake.requests()[0];
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_EQ(request.header("Authorization"), "Bearer " + kSecondKey);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.body, R"({"messages":[{"content":"审查","role":"system"},{"content":"c\"d","role":"user"}],)"
                          R"("model":"second-model","stream":false})");
}

TEST_F(ModelCallTest, DiagnosisReplies) {
  configure();
  struct Case {
    ScriptedResponse response;
    std::string result;  // a prefix for the texts libcurl words
  };
  const std::string format_error = "ERR AI 响应格式异常：无法提取诊断内容";
  ScriptedResponse gbk_404 = reply(404, "\xB2\xE2");  // "测" in GBK
  gbk_404.headers = {{"Content-Type", "text/plain; charset=gbk"}};
  ScriptedResponse latin_200 = reply(200, R"({"choices":[{"message":{"content":"é"}}]})");
  latin_200.headers = {{"Content-Type", "application/json; charset=latin1"}};
  // Only the first choice is used, and a success declared as latin1 is still read as UTF-8. A
  // null, missing or misplaced content, or a non-object body, is a format error; unparsable
  // bodies, 200 levels of nesting and truncated bodies fail parsing. Error bodies are decoded by
  // their declared charset, and 401, 429 and 503 get fixed messages.
  const Case cases[] = {
      {reply(200, R"({"choices":[{"message":{"content":"one"}},{"message":{"content":"two"}}]})"), "\"one\""},
      {latin_200, "\"é\""},
      {reply(200, R"({"choices":[{"message":{"content":null}}]})"), format_error},
      {reply(200, R"({"choices":[]})"), format_error},
      {reply(200, R"({"choices":[{"text":"x"}]})"), format_error},
      {reply(200, R"([1])"), format_error},
      {reply(200, "oops"), "ERR 解析 AI 响应失败: expected value at line 1 column 1"},
      {reply(200, "\xEF\xBB\xBF{}"), "ERR 解析 AI 响应失败: expected value at line 1 column 1"},
      {reply(200, std::string(200, '[') + std::string(200, ']')), "ERR 解析 AI 响应失败: recursion limit exceeded"},
      {broken(200), "ERR 解析 AI 响应失败: "},
      {reply(404, "no such model"), "ERR 诊断请求失败 (404 Not Found): no such model"},
      {gbk_404, "ERR 诊断请求失败 (404 Not Found): 测"},
      {broken(400), "ERR 诊断请求失败 (400 Bad Request): "},
      {reply(401, "x"), "ERR API Key 无效或已过期"},
      {reply(429, "x"), "ERR API 额度不足或请求过于频繁"},
      {reply(503, "x"), "ERR AI 服务暂时不可用 (503 Service Unavailable)"},
  };
  for (const Case& c : cases) {
    fake.script(c.response);
    const std::string result = diagnose();
    EXPECT_THAT(result, StartsWith(c.result));
    if (c.result.ends_with("(400 Bad Request): ")) {
      EXPECT_EQ(result, c.result);  // a failed body that breaks off reads as ""
    } else if (c.result.ends_with(": ")) {
      EXPECT_GT(result.size(), c.result.size()) << result;  // libcurl's words follow
    }
  }
  // A provider that cannot be reached gives the request error followed by libcurl's wording.
  configure(kSecondKey, closed_url());
  EXPECT_THAT(diagnose(), StartsWith("ERR 诊断请求失败: "));
}

// The model settings are checked before the messages, so "not json" is never parsed until a model
// is configured. A malformed model entry fails at parsing, and a message without content fails
// after that. No check sends a request.
TEST_F(ModelCallTest, DiagnosisChecksInOrder) {
  EXPECT_EQ(diagnose("not json"), "ERR 未配置 AI 模型，请先在设置中添加模型");
  exec("INSERT INTO global_settings VALUES ('models', '[]')");
  EXPECT_EQ(diagnose("not json"), "ERR 未配置 AI 模型，请先在设置中添加模型");
  exec(R"(INSERT OR REPLACE INTO global_settings VALUES ('models', '[{"modelId":"m"}]'))");
  EXPECT_THAT(diagnose("not json"), StartsWith("ERR 解析模型配置失败: missing field `alias`"));
  configure();
  EXPECT_EQ(diagnose(R"([{"role":"user"}])"), "ERR 解析消息 JSON 失败: missing field `content` at line 1 column 16");
  EXPECT_EQ(fake.request_count(), 0u);
}

// The fake holds the response head at a gate, so the diagnosis stays in flight while the test
// works.
TEST_F(ModelCallTest, DiagnosisHoldsNoLockAndLeavesTheStopFlag) {
  configure();
  const GenerationFlag& flag = *app.state().get<GenerationFlag>();
  for (bool stopped : {true, false}) {
    if (stopped)
      flag.request_stop();
    else
      flag.clear();
    const std::string gate = stopped ? "head-1" : "head-2";
    ScriptedResponse held = reply(200, R"({"choices":[{"message":{"content":"late"}}]})");
    held.head_gate = gate;
    fake.script(held);
    const std::size_t before = fake.request_count();
    // Started without waiting, so the test can act while the diagnosis is still running.
    app.start("diagnose_card", {{"messagesJson", "[]"}}, "diag");
    ASSERT_TRUE(fake.wait_for_requests(before + 1));
    EXPECT_EQ(call("list_saves", {{"cardId", kCard}}), R"("[]")");  // the database is free meanwhile
    fake.release(gate);
    const std::vector<Delivery> rest = app.collect();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].body, R"("late")");
    // The diagnosis leaves the stop flag as it found it, set or clear.
    EXPECT_EQ(flag.stop_requested(), stopped);
  }
}

// The probe sends a fixed five-token "Hi" request to the given model and sends no Expect header.
TEST_F(ModelCallTest, ConnectionTestRequest) {
  fake.script(reply(200, "{}"));
  EXPECT_EQ(probe("sk-1", fake.base_url()), R"("连接成功: m-1")");
  const RecordedRequest request = fake.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_EQ(request.body,
            R"({"max_tokens":5,"messages":[{"content":"Hi","role":"user"}],"model":"m-1","stream":false})");
  EXPECT_EQ(request.header("Authorization"), "Bearer sk-1");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Expect"), std::nullopt);

  // The raw socket shows the exact header bytes, so an empty key is seen to still send the
  // Authorization header with nothing after "Bearer".
  FakeProvider raw(FakeProvider::Mode::kRawSocket);
  raw.script({.steps = {Step::write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")}});
  EXPECT_EQ(probe("", raw.base_url() + "/chat/completions", ""), R"("连接成功: ")");
  EXPECT_NE(raw.requests().at(0).raw_head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos);
}

TEST_F(ModelCallTest, ConnectionTestOutcomes) {
  ScriptedResponse held_body;
  held_body.steps = {Step::write("{"), Step::gate("never")};  // chunked: the head goes out at once
  ScriptedResponse broken_after_head;
  broken_after_head.steps = {Step::write("{"), Step::break_off()};
  // Any 2xx head counts as success without reading the body: an error object at 200, a body that
  // never finishes, a body broken after the head and a 204. 404 gets its own message, 401 and 429
  // fixed ones, other failures carry the status and body, and an unknown 599 is still treated as
  // unavailable.
  const std::pair<ScriptedResponse, std::string> cases[] = {
      {reply(200, R"({"error":{"message":"bad key"}})"), R"("连接成功: m-1")"},
      {held_body, R"("连接成功: m-1")"},
      {broken_after_head, R"("连接成功: m-1")"},
      {reply(204, ""), R"("连接成功: m-1")"},
      {reply(404, "gone"), "ERR 模型不存在或 Base URL 错误 (404 Not Found)"},
      {reply(403, "x"), "ERR 请求失败 (403 Forbidden): x"},
      {broken(400), "ERR 请求失败 (400 Bad Request): "},
      {reply(401, "x"), "ERR API Key 无效或已过期"},
      {reply(429, "x"), "ERR API 额度不足或请求过于频繁"},
      {reply(599, "x"), "ERR AI 服务暂时不可用 (599 <unknown status code>)"},
  };
  for (const auto& [response, result] : cases) {
    fake.script(response);
    EXPECT_EQ(probe("k", fake.base_url()), result);
  }
  EXPECT_THAT(probe("k", closed_url()), StartsWith("ERR 网络请求失败: "));
}

TEST_F(ModelCallTest, APastedBaseUrlIsTrimmed) {
  // Leading space and tab and the trailing CR LF are trimmed before use.
  const std::string pasted = " \t" + fake.base_url() + "/v1\r\n";
  fake.script(reply(200, "{}"));
  EXPECT_EQ(probe("k", pasted), R"("连接成功: m-1")");
  configure(kSecondKey, pasted);
  fake.script(reply(200, R"({"choices":[{"message":{"content":"ok"}}]})"));
  EXPECT_EQ(diagnose(), Json("ok").dump());
  ASSERT_EQ(fake.request_count(), 2u);
  // Both commands reach the same path whether the base URL ends in "/v1" or "/v1/".
  for (const RecordedRequest& r : fake.requests()) EXPECT_EQ(r.path, "/v1/chat/completions");
}

// Connecting is limited (a test sets a short limit): an https host that accepts and never answers
// the handshake fails the connection test instead of holding it.
TEST_F(ModelCallTest, ConnectionTestToAStalledHandshakeFails) {
  // The listener accepts the TCP connection and then stays silent.
  StalledListener listener(StalledListener::Stall::kAfterTcp);
  // The 200 ms limit is passed directly, so the failure comes from that limit and the error must
  // carry timeout wording.
  const auto result = test_api_connection("k", listener.url("https"), "m-1", std::chrono::milliseconds(200));
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error(), StartsWith("网络请求失败: "));
  EXPECT_THAT(result.error(), ::testing::ContainsRegex(kTimeoutWords));
}

TEST_F(ModelCallTest, RefusedRequestsNeverLeaveAndNeverEchoTheKey) {
  const std::string secret = "sk-never-shown";
  // CR LF, tab and DEL in the key are refused as header values, and a URL without a scheme as an
  // unsupported protocol.
  const std::pair<std::string, std::string> refusals[] = {
      // key, base URL
      {secret + "\r\nX-Injected: 1", fake.base_url()},
      {secret + "\tx", fake.base_url()},
      {secret + "\x7f", fake.base_url()},
      {secret, fake.base_url().substr(std::string_view("http://").size())},
  };
  for (const auto& [key, url] : refusals) {
    // Only the entry with the plain key is refused for its URL.
    const bool bad_url = key == secret;
    const std::string cause = bad_url ? "Unsupported protocol" : "invalid header value";
    EXPECT_EQ(probe(key, url), "ERR 网络请求失败: " + cause);
    configure(key, url);
    EXPECT_EQ(diagnose(), "ERR 诊断请求失败: " + cause);
  }
  // Neither command sent any of these requests.
  EXPECT_EQ(fake.request_count(), 0u);
  // The key must not appear in the error log or in any report.
  const std::string log = read_file(app.root() / "logs/error.log").value_or("");
  EXPECT_EQ((log + app.reports()).find(secret), std::string::npos);
}

}  // namespace
}  // namespace velmora::testing
