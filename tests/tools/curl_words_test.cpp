// The transport causes the page's hints recognise, provoked with real transfers against
// 127.0.0.1: libcurl's strerror texts and error-buffer words must be what a failing call holds.
#include "curl_words.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "services/model_transport.h"
#include "support/fake_provider/fake_provider.h"
#include "support/loopback.h"
#include "support/stalled_listener.h"

namespace velmora::tools {
namespace {

using services::post_model_request;
using services::TransferEnd;
using services::TransferResult;
using ::testing::HasSubstr;

constexpr std::string_view kBody = R"({"messages":[],"model":"m","stream":true})";
constexpr std::chrono::milliseconds kShortLimit{500};

// A plain-HTTP server for one connection: it answers whatever arrives (a TLS hello included)
// with an HTTP 400 and closes.
class PlainAnswerer {
 public:
  PlainAnswerer() {
    const testing::LoopbackSocket s = testing::bind_loopback(4);
    if (s.fd < 0) ADD_FAILURE() << "no loopback listener";
    listener_ = s.fd;
    port_ = s.port;
    thread_ = std::thread([this] {
      const int conn = ::accept(listener_, nullptr, nullptr);
      if (conn < 0) return;
      char buf[4096];
      (void)::recv(conn, buf, sizeof buf, 0);
      constexpr std::string_view kAnswer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)::send(conn, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
      // Read until the client hangs up: a close with unread bytes would reset the connection
      // before the client has read the answer.
      ::shutdown(conn, SHUT_WR);
      const timeval limit{5, 0};
      ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      while (::recv(conn, buf, sizeof buf, 0) > 0) {
      }
      ::close(conn);
    });
  }
  ~PlainAnswerer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  PlainAnswerer(const PlainAnswerer&) = delete;
  PlainAnswerer& operator=(const PlainAnswerer&) = delete;
  std::string url(const std::string& scheme) const { return scheme + "://127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TransferResult post(const std::string& url) {
  return post_model_request({url + "/v1/chat/completions", "k", std::string(kBody)}, {}, kShortLimit);
}

TEST(CurlWords, NothingListeningHoldsTheCouldntConnectText) {
  testing::clear_proxy_environment();
  const TransferResult result = post("http://127.0.0.1:" + std::to_string(testing::refusing_port()));
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_THAT(result.error, HasSubstr(curl_easy_strerror(CURLE_COULDNT_CONNECT)));
}

TEST(CurlWords, AnAddressWithoutSchemeIsAnUnsupportedProtocol) {
  testing::clear_proxy_environment();
  const TransferResult result = post("127.0.0.1:" + std::to_string(testing::refusing_port()));
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_EQ(result.error, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
}

TEST(CurlWords, TlsAgainstAPlainServerThatAnswersIsAWrongVersion) {
  testing::clear_proxy_environment();
  PlainAnswerer server;
  const TransferResult result = post(server.url("https"));
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_THAT(result.error, HasSubstr(curl_words::kWrongVersion));
}

TEST(CurlWords, TlsAgainstAPlainServerThatWaitsIsAnSslTimeout) {
  testing::clear_proxy_environment();
  testing::StalledListener listener(testing::StalledListener::Stall::kAfterTcp);
  const TransferResult result = post(listener.url("https"));
  EXPECT_EQ(result.end, TransferEnd::kNoResponse);
  EXPECT_THAT(result.error, HasSubstr(curl_words::kSslTimeout));
}

// Cut short by a declared length or by a broken chunked body: libcurl words the two differently
// after the same opening words.
TEST(CurlWords, ABodyCutShortIsATransferClosed) {
  for (const testing::Framing framing : {testing::Framing::kContentLength, testing::Framing::kChunked}) {
    SCOPED_TRACE(static_cast<int>(framing));
    testing::FakeProvider fake;
    testing::ScriptedResponse response;
    response.framing = framing;
    response.steps = {testing::Step::write("data: {}\n")};
    if (framing == testing::Framing::kContentLength)
      response.content_length = 1000;
    else
      response.steps.push_back(testing::Step::break_off());
    fake.script(response);
    services::TransferHooks hooks;
    hooks.on_head = [](const services::ResponseHead&) { return services::BodyMode::kStream; };
    hooks.on_item = [](std::string_view) { return true; };
    const TransferResult result = post_model_request({fake.base_url() + "/v1", "k", std::string(kBody)}, hooks);
    EXPECT_EQ(result.end, TransferEnd::kBroken);
    EXPECT_THAT(result.error, HasSubstr(curl_words::kTransferClosed));
  }
}

}  // namespace
}  // namespace velmora::tools
