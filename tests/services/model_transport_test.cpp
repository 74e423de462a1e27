/*
 * Tests post_model_request against scripted fake providers and stalled listeners: the request it
 * writes, endpoints and keys refused before connecting, redirects, the connect limit, stops, and
 * failure messages for non-2xx replies. Each call takes TransferHooks: a head hook picks a
 * BodyMode that streams items to the item hook, reads the body whole into result.body, or skips
 * it; the item hook returns false to end the transfer; a polled stop hook aborts it.
 * TransferResult.end tells no response, completed, broken body and stopped apart, and result.head
 * keeps the final status.
 */
#include "services/model_transport.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "services/sse_lines.h"
#include "support/fake_provider/fake_provider.h"
#include "support/loopback.h"
#include "support/stalled_listener.h"

namespace velmora::services {
namespace {

using testing::FakeProvider;
using testing::Framing;
using testing::kGenerousDeadline;
using testing::ScriptedResponse;
using testing::Step;

constexpr std::string_view kBody =
    R"({"messages":[{"content":"a\"b\\c\n\u0001/é","role":"User"}],"model":"m","stream":true,)"
    R"("stream_options":{"include_usage":true}})";

std::string endpoint(const FakeProvider& fake) { return fake.base_url() + "/v1/chat/completions"; }

// One response whose whole body is a single write, framed by Content-Length unless a framing is
// given.
ScriptedResponse reply(int status, std::string body, Framing framing = Framing::kContentLength) {
  ScriptedResponse r;
  r.status = status;
  r.framing = framing;
  r.steps = {Step::write(std::move(body))};
  return r;
}

// Hooks that stream 2xx bodies into `items` and read other bodies whole.
struct Streaming {
  std::string items;
  std::atomic<bool> stop{false};
  bool stop_at_head = false;  // sets `stop` once the head is known
  std::promise<void> head_seen;
  TransferHooks hooks{
      [this](const ResponseHead& head) {
        // Lets a test wait until the transport has a head before acting.
        head_seen.set_value();
        // Raising stop here lets FailedStatusMessages check that an error body read whole still
        // completes.
        if (stop_at_head) stop = true;
        // 2xx bodies stream into items; other bodies are read whole so failed_status_message can
        // quote them.
        return head.success() ? BodyMode::kStream : BodyMode::kWhole;
      },
      [this](std::string_view item) {
        items.append(item);
        return true;
      },
      [this] { return stop.load(); },
  };
};

// Runs the transfer on its own thread. `hooks` must outlive the returned future's result.
std::future<TransferResult> post_async(std::string url, const TransferHooks& hooks) {
  return std::async(std::launch::async, [url = std::move(url), &hooks] {
    return post_model_request({url, "k", kBody}, hooks);
  });
}

// True only when the future is ready within kGenerousDeadline.
template <typename T>
bool ready_in_time(std::future<T>& f) {
  return f.wait_for(kGenerousDeadline) == std::future_status::ready;
}

// The request is a POST of kBody to the endpoint path with a bearer key and a JSON content type,
// and carries neither Expect nor Accept-Encoding.
TEST(ModelTransport, RequestOnTheWire) {
  FakeProvider fake;
  fake.script(reply(200, "{}"));
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "sk-test", kBody});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  EXPECT_EQ(result.head.status, 200);
  EXPECT_EQ(result.body, "{}");
  ASSERT_EQ(fake.request_count(), 1u);
  const auto request = fake.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_EQ(request.body, kBody);
  EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Expect"), std::nullopt);
  EXPECT_EQ(request.header("Accept-Encoding"), std::nullopt);
}

TEST(ModelTransport, EmptyKeyStillSendsBearer) {
  // The raw-socket fake keeps the request head verbatim, so the test can see Authorization sent
  // with nothing after "Bearer ".
  FakeProvider fake(FakeProvider::Mode::kRawSocket);
  fake.script({.steps = {Step::write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}});
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "", kBody});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  EXPECT_EQ(result.body, "ok");
  ASSERT_EQ(fake.request_count(), 1u);
  EXPECT_NE(fake.requests()[0].raw_head.find("\r\nAuthorization: Bearer \r\n"), std::string::npos);
}

TEST(ModelTransport, LargeBodyCarriesNoExpect) {
  FakeProvider fake;
  fake.script(reply(200, "{}"));
  // A body of about 1.5 MiB still goes without an Expect header and arrives intact.
  const std::string body =
      R"({"messages":[{"content":")" + std::string(1536 * 1024, 'x') + R"(","role":"user"}],"model":"m"})";
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "k", body});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  const auto request = fake.requests().at(0);
  EXPECT_EQ(request.header("Expect"), std::nullopt);
  EXPECT_EQ(request.body, body);
}

TEST(ModelTransport, KeysWithControlBytesAreRefusedBeforeConnecting) {
  FakeProvider fake;
  const std::string url = endpoint(fake);
  // CR/LF, tab, DEL and NUL in the key each refuse the call with a fixed message holding no part
  // of the key, and nothing reaches the fake.
  const std::string keys[] = {"sk-a\r\nX-Injected: 1", "sk-a\tb", "sk-a\x7f", std::string("sk\0a", 4)};
  for (const std::string& key : keys) {
    const TransferResult result = post_model_request({url, key, kBody});
    EXPECT_EQ(result.end, TransferEnd::kNoResponse);
    EXPECT_EQ(result.error, "invalid header value");
    EXPECT_EQ(result.error.find("sk"), std::string::npos);
  }
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST(ModelTransport, NonAsciiKeyBytesPass) {
  FakeProvider fake;
  fake.script(reply(200, "{}"));
  const std::string url = endpoint(fake);
  // Bytes above 0x7F pass into the header unchanged.
  const TransferResult result = post_model_request({url, "ключ\x80", kBody});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  EXPECT_EQ(fake.requests().at(0).header("Authorization"), "Bearer ключ\x80");
}

TEST(ModelTransport, OnlyHttpAndHttpsEndpoints) {
  FakeProvider fake;
  const std::string port = std::to_string(fake.port());
  // No scheme, ftp, file and a bare path all fail as an unsupported protocol without sending a
  // request.
  const std::string urls[] = {"127.0.0.1:" + port + "/v1/chat/completions",
                              "ftp://127.0.0.1:" + port + "/v1/chat/completions", "file:///etc/passwd",
                              "/v1/chat/completions"};
  for (const std::string& url : urls) {
    // The endpoint is checked before the key.
    const TransferResult result = post_model_request({url, "bad\nkey", kBody});
    EXPECT_EQ(result.end, TransferEnd::kNoResponse) << url;
    EXPECT_EQ(result.error, "Unsupported protocol") << url;
  }
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST(ModelTransport, EndpointIsCleanedBeforeTheSchemeCheck) {
  FakeProvider fake;
  fake.script(reply(200, "{}"));
  // Leading space and a control byte are stripped, the upper-case scheme is accepted, and tab, CR
  // and LF inside the path are removed, so the fake sees a plain path.
  const std::string url = " \x01HTTP://127.0.0.1:" + std::to_string(fake.port()) + "/v1/chat/\tcomple\r\ntions\n ";
  const TransferResult result = post_model_request({url, "k", kBody});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  EXPECT_EQ(fake.requests().at(0).path, "/v1/chat/completions");
}

TEST(ModelTransport, ClosedPortFailsWithoutHead) {
  testing::clear_proxy_environment();  // no fake provider here to do it
  const int port = testing::refusing_port();
  ASSERT_NE(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1";
  Streaming streaming;
  const TransferResult result = post_model_request({url, "k", kBody}, streaming.hooks);
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_FALSE(result.error.empty());
  // The zero wait timing out shows the head hook never ran.
  EXPECT_EQ(streaming.head_seen.get_future().wait_for(std::chrono::seconds(0)), std::future_status::timeout);
}

// A host that never completes TCP, or accepts and never answers the TLS handshake, fails the call
// once the limit on connecting has passed.
TEST(ModelTransport, ConnectingIsLimited) {
  testing::clear_proxy_environment();  // no fake provider here to do it
  using Stall = testing::StalledListener::Stall;
  // One listener completes TCP but never answers the TLS handshake over https; the other never
  // completes TCP over plain http.
  for (auto [stall, scheme] : {std::pair{Stall::kAfterTcp, "https"}, {Stall::kDuringTcp, "http"}}) {
    SCOPED_TRACE(scheme);
    testing::StalledListener listener(stall);
    Streaming streaming;  // never asks for a stop: only the limit can end the call
    auto running = std::async(std::launch::async, [&] {
      // The third argument limits connecting to 200 ms.
      return post_model_request({listener.url(scheme) + "/v1/chat/completions", "k", kBody}, streaming.hooks,
                                std::chrono::milliseconds(200));
    });
    ASSERT_TRUE(ready_in_time(running));
    const TransferResult result = running.get();
    EXPECT_EQ(result.end, TransferEnd::kNoResponse);
    // The error must read as a timeout, per kTimeoutWords.
    EXPECT_THAT(result.error, ::testing::ContainsRegex(testing::kTimeoutWords));
  }
}

// The limit takes nothing from a stop: a call whose TCP never completes still ends at a stop.
TEST(ModelTransport, StopEndsACallThatIsStillConnecting) {
  testing::clear_proxy_environment();
  testing::StalledListener listener(testing::StalledListener::Stall::kDuringTcp);
  Streaming streaming;
  // Stop is raised before the call starts and no connect limit is passed, so only the stop check
  // can end it, with "Callback aborted" and no response.
  streaming.stop = true;
  auto running = std::async(std::launch::async, [&] {
    return post_model_request({listener.url("http") + "/v1/chat/completions", "k", kBody}, streaming.hooks);
  });
  ASSERT_TRUE(ready_in_time(running));
  const TransferResult result = running.get();
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_EQ(result.error, "Callback aborted");
}

TEST(ModelTransport, NoHeadAtAllFails) {
  FakeProvider fake(FakeProvider::Mode::kRawSocket);
  // An empty script closes the connection with no head, which counts as no response.
  fake.script({});  // close without sending anything
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "k", kBody});
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_FALSE(result.error.empty());
}

TEST(ModelTransport, RedirectToAnotherPortDropsAuthorization) {
  FakeProvider first, second;
  ScriptedResponse redirect;
  redirect.status = 307;
  redirect.framing = Framing::kContentLength;
  // The 307 points at the second fake, on another port.
  redirect.headers = {{"Location", endpoint(second)}};
  first.script(redirect);
  second.script(reply(200, "data: {}\n", Framing::kChunked));
  const std::string url = endpoint(first);
  Streaming streaming;
  const TransferResult result = post_model_request({url, "sk-secret", kBody}, streaming.hooks);
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  EXPECT_EQ(result.head.status, 200);
  // The final 200 body, chunked, streams through the item hook.
  EXPECT_EQ(streaming.items, "data: {}\n");
  // The key reaches the first host only; the followed request keeps the POST and body but drops
  // Authorization.
  EXPECT_EQ(first.requests().at(0).header("Authorization"), "Bearer sk-secret");
  const auto followed = second.requests().at(0);
  EXPECT_EQ(followed.method, "POST");
  EXPECT_EQ(followed.body, kBody);
  EXPECT_EQ(followed.header("Authorization"), std::nullopt);
}

TEST(ModelTransport, RedirectToFtpIsRefused) {
  FakeProvider fake;
  ScriptedResponse redirect;
  redirect.status = 302;
  redirect.framing = Framing::kContentLength;
  // A Location with an ftp scheme is refused: the call fails without a response and only the
  // original request reaches the fake.
  redirect.headers = {{"Location", "ftp://127.0.0.1:" + std::to_string(fake.port()) + "/x"}};
  fake.script(redirect);
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "k", kBody});
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(fake.request_count(), 1u);
}

TEST(ModelTransport, FailedStatusMessages) {
  struct Case {
    int status;
    std::string content_type;
    std::string body;
    std::optional<std::size_t> declared_length;  // more than the body: it breaks off
    std::string message;
  };
  // 401 and 503 ignore the body; other statuses append the body text, converted by the head's
  // charset. A declared length longer than the body ends kBroken; the 5xx message is unchanged,
  // while a 4xx message gets an empty body text.
  const Case cases[] = {
      {401, "", "{\"error\":\"bad key\"}", {}, "API Key 无效或已过期"},
      {503, "", "busy", {}, "AI 服务暂时不可用 (503 Service Unavailable)"},
      {400,
       "application/json",
       "{\"error\":{\"message\":\"no\"}}",
       {},
       "请求失败 (400 Bad Request): {\"error\":{\"message\":\"no\"}}"},
      {418, "text/plain; charset=gbk", "\xB4\xED\xCE\xF3", {}, "请求失败 (418 I'm a teapot): 错误"},
      {403, "text/plain; charset=gbk", "\xEF\xBB\xBF错误", {}, "请求失败 (403 Forbidden): 错误"},
      {500, "", "partial", 100, "AI 服务暂时不可用 (500 Internal Server Error)"},
      {400, "", "partial", 100, "请求失败 (400 Bad Request): "},
  };
  for (const Case& c : cases) {
    FakeProvider fake;
    ScriptedResponse r = reply(c.status, c.body);
    if (!c.content_type.empty()) r.headers = {{"Content-Type", c.content_type}};
    r.content_length = c.declared_length;
    fake.script(r);
    const std::string url = endpoint(fake);
    Streaming streaming;
    streaming.stop_at_head = true;  // never asked while an error body is read
    const TransferResult result = post_model_request({url, "k", kBody}, streaming.hooks);
    ASSERT_NE(result.end, TransferEnd::kNoResponse) << c.status << " " << result.error;
    // A declared length beyond the body means the body broke off; otherwise the transfer
    // completes.
    EXPECT_EQ(result.end, c.declared_length ? TransferEnd::kBroken : TransferEnd::kCompleted);
    EXPECT_EQ(result.head.status, c.status);
    EXPECT_EQ(failed_status_message(result, "请求失败 ({}): {}"), c.message);
  }
}

TEST(ModelTransport, HeadIsTakenFromTheStatusLineOfTheFinalBlock) {
  FakeProvider fake(FakeProvider::Mode::kRawSocket);
  // A 100 Continue block comes first; its content type must not carry into the final head.
  fake.script({.steps = {Step::write("HTTP/1.1 100 Continue\r\nContent-Type: text/x; charset=gbk\r\n"
                                     "\r\nHTTP/1.1 404 Something Else\r\nContent-Length: 4\r\n\r\n"
                                     "\xE9rr!")}});
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "k", kBody});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  // The status comes from the last block's status line, whose reason is replaced by the table
  // text; the byte that is not valid UTF-8 becomes U+FFFD.
  EXPECT_EQ(result.head.status, 404);
  EXPECT_EQ(result.head.content_type, "");
  EXPECT_EQ(failed_status_message(result, "翻译请求失败 ({}): {}"), "翻译请求失败 (404 Not Found): \xEF\xBF\xBDrr!");
}

TEST(ModelTransport, UnfollowedRedirectIsTheFinalHead) {
  FakeProvider fake;
  // A 300 without Location is not followed, so its head and body are the result.
  fake.script(reply(300, "choose"));
  const std::string url = endpoint(fake);
  const TransferResult result = post_model_request({url, "k", kBody});
  ASSERT_EQ(result.end, TransferEnd::kCompleted) << result.error;
  EXPECT_EQ(failed_status_message(result, "请求失败 ({}): {}"), "请求失败 (300 Multiple Choices): choose");
}

TEST(ModelTransport, StreamFeedsTheLineReaderItemByItem) {
  for (Framing framing : {Framing::kChunked, Framing::kContentLength, Framing::kCloseDelimited}) {
    FakeProvider fake;
    ScriptedResponse r;
    r.framing = framing;
    // The gate holds the rest until the first item has been seen, so items must reach the hook as
    // they arrive, not after the body ends; every framing is checked this way.
    r.steps = {Step::write("data: {\"a\":\"你"), Step::gate("more"),
               Step::write("\"}\n: comment\ndata: [DONE]\ndata: tail")};
    fake.script(r);
    std::vector<std::string> payloads;
    SseLineReader reader([&](std::string_view p) { payloads.emplace_back(p); });
    std::promise<void> first_item;
    bool first = true;
    TransferHooks hooks{[](const ResponseHead&) { return BodyMode::kStream; },
                        [&](std::string_view item) {
                          reader.feed(item);
                          // std::exchange fulfils the promise on the first item only; a second
                          // set_value would throw.
                          if (std::exchange(first, false)) first_item.set_value();
                          return true;
                        },
                        [] { return false; }};
    auto running = post_async(endpoint(fake), hooks);
    auto item_arrived = first_item.get_future();
    ASSERT_TRUE(ready_in_time(item_arrived));
    fake.release("more");
    ASSERT_TRUE(ready_in_time(running));
    const TransferResult result = running.get();
    // Only the first data line yields a payload: the comment line and "data: [DONE]" give none,
    // and "data: tail" lacks its LF.
    reader.finish();
    EXPECT_EQ(result.end, TransferEnd::kCompleted) << result.error;
    EXPECT_EQ(payloads, std::vector<std::string>{"{\"a\":\"你\"}"});
  }
}

TEST(ModelTransport, BodyBreakingOffAfterTheHeadIsBroken) {
  FakeProvider fake;
  ScriptedResponse r = reply(200, "data: {\"x\":1}\n");
  // Declaring 1000 bytes for a shorter body makes it break off after the head.
  r.content_length = 1000;
  fake.script(r);
  const std::string url = endpoint(fake);
  Streaming streaming;
  const TransferResult result = post_model_request({url, "k", kBody}, streaming.hooks);
  EXPECT_EQ(result.end, TransferEnd::kBroken);
  EXPECT_FALSE(result.error.empty());
  // The part that did arrive was still streamed.
  EXPECT_EQ(streaming.items, "data: {\"x\":1}\n");
}

TEST(ModelTransport, StopAfterTheHeadEndsTheStream) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string release_after_stop;
  };
  const Case cases[] = {
      // Only the progress callback can see the stop: no data comes.
      {"provider silent after the head", {Step::gate("never")}, ""},
      // The stop is seen at the first item, which is dropped unread.
      {"stop before the first item", {Step::gate("go"), Step::write("data: {}\n"), Step::silent()}, "go"},
  };
  for (const Case& c : cases) {
    Streaming streaming;
    std::future<TransferResult> running;  // outlives the fake: teardown unblocks a hung transfer
    FakeProvider fake;
    // Both scripts keep the transfer open after the head, so only the stop can end it.
    fake.script({.steps = c.steps});
    running = post_async(endpoint(fake), streaming.hooks);
    auto head = streaming.head_seen.get_future();
    ASSERT_TRUE(ready_in_time(head)) << c.name;
    // Stop is raised once the head hook has run.
    streaming.stop = true;
    if (!c.release_after_stop.empty()) fake.release(c.release_after_stop);
    ASSERT_TRUE(ready_in_time(running)) << c.name;
    const TransferResult result = running.get();
    // A stop after the head ends kStopped, keeping the 200 head and delivering no item.
    EXPECT_EQ(result.end, TransferEnd::kStopped) << c.name;
    EXPECT_EQ(result.head.status, 200) << c.name;
    EXPECT_EQ(streaming.items, "") << c.name;
  }
}

// The item hook ends the transfer at once, though the provider keeps the connection open.
TEST(ModelTransport, ItemHookEndsTheStream) {
  std::string items;
  // Returning false on the first item ends the transfer with kStopped, though the fake is still
  // held at its gate.
  TransferHooks hooks{[](const ResponseHead&) { return BodyMode::kStream; },
                      [&items](std::string_view item) {
                        items.append(item);
                        return false;
                      }};
  std::future<TransferResult> running;  // outlives the fake: teardown unblocks a hung transfer
  FakeProvider fake;
  fake.script({.steps = {Step::write("error: {}\n"), Step::gate("never"), Step::write("late")}});
  running = post_async(endpoint(fake), hooks);
  {
    testing::HangBreaker never([&] { fake.release("never"); });
    running.wait();
  }
  const TransferResult result = running.get();
  // Only the first item was taken; "late" never arrives.
  EXPECT_EQ(result.end, TransferEnd::kStopped);
  EXPECT_EQ(result.head.status, 200);
  EXPECT_EQ(items, "error: {}\n");
}

// A provider that accepts the request and never sends its head cannot hold a stoppable call.
TEST(ModelTransport, StopBeforeTheHeadAbortsTheCall) {
  Streaming streaming;
  std::future<TransferResult> running;  // outlives the fake: teardown unblocks a hung transfer
  FakeProvider fake;
  // head_gate keeps the fake from sending its head until released.
  fake.script({.head_gate = "head", .steps = {Step::write("data: {}\n")}});
  running = post_async(endpoint(fake), streaming.hooks);
  // Waiting for the request means the stop is raised while the call awaits the head.
  ASSERT_TRUE(fake.wait_for_requests(1));
  streaming.stop = true;
  {
    testing::HangBreaker head([&] { fake.release("head"); });
    running.wait();
  }
  const TransferResult result = running.get();
  // A stop before any head ends as no response with "Callback aborted" and status 0.
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_EQ(result.error, "Callback aborted");
  EXPECT_EQ(result.head.status, 0);
  EXPECT_EQ(streaming.items, "");
}

TEST(ModelTransport, SkippedBodyEndsAfterTheHead) {
  // kSkip ends the call at the head: the script sends nothing after it, yet the call completes
  // with status 200.
  TransferHooks hooks{[](const ResponseHead&) { return BodyMode::kSkip; }};
  std::future<TransferResult> running;
  FakeProvider fake;
  fake.script({.steps = {Step::silent()}});
  running = post_async(endpoint(fake), hooks);
  ASSERT_TRUE(ready_in_time(running));
  const TransferResult result = running.get();
  EXPECT_EQ(result.end, TransferEnd::kCompleted);
  EXPECT_EQ(result.head.status, 200);
}

}  // namespace
}  // namespace velmora::services
