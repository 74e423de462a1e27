/*
 * Table tests for pure helpers: building the chat-completions URL from a configured base, cleaning
 * URL text and checking its scheme, turning HTTP statuses into user messages and status text, and
 * estimating tokens from byte counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "services/http_status.h"
#include "services/model_endpoint.h"
#include "services/token_estimate.h"

namespace velmora::services {
namespace {

TEST(ChatCompletionsUrl, Table) {
  struct Case {
    std::string base, url;
  };
  // The base is trimmed of surrounding space, some non-ASCII space included, and of trailing
  // slashes. A base ending in "/chat/completions" is kept, one ending in exactly "/v1" gets
  // "/chat/completions", and any other gets "/v1/chat/completions". Case matters, so "/V1" gains a
  // second "/v1"; inner spaces stay, and the case whose bytes survive at both ends shows that not
  // every invisible character is trimmed. An empty or all-slash base yields only the path.
  const Case cases[] = {
      {"https://api.x.com", "https://api.x.com/v1/chat/completions"},
      {"https://api.x.com/", "https://api.x.com/v1/chat/completions"},
      {"https://api.x.com///", "https://api.x.com/v1/chat/completions"},
      {"https://api.x.com/v1", "https://api.x.com/v1/chat/completions"},
      {"https://api.x.com/v1/", "https://api.x.com/v1/chat/completions"},
      {"https://api.x.com/v1/chat/completions", "https://api.x.com/v1/chat/completions"},
      {"https://api.x.com/chat/completions/", "https://api.x.com/chat/completions"},
      {"https://api.x.com/V1", "https://api.x.com/V1/v1/chat/completions"},
      {"https://api.x.com/api/v3", "https://api.x.com/api/v3/v1/chat/completions"},
      {"  http://host/v1\n", "http://host/v1/chat/completions"},
      {"\thttps://api.x.com/v1/ \r\n", "https://api.x.com/v1/chat/completions"},
      {"\xE3\x80\x80https://api.x.com\xC2\xA0", "https://api.x.com/v1/chat/completions"},
      {"\xE2\x80\xA8https://api.x.com/chat/completions\xE2\x80\x89", "https://api.x.com/chat/completions"},
      {"https://api.x.com/ /", "https://api.x.com/ /v1/chat/completions"},
      {"\xEF\xBB\xBFhttps://api.x.com\xE2\x80\x8B", "\xEF\xBB\xBFhttps://api.x.com\xE2\x80\x8B/v1/chat/completions"},
      {" \n ", "/v1/chat/completions"},
      {"", "/v1/chat/completions"},
      {"///", "/v1/chat/completions"},
  };
  for (const Case& c : cases) EXPECT_EQ(build_chat_completions_url(c.base), c.url) << c.base;
}

TEST(UrlCleanUp, StripsEndsAndDropsTabAndLineBreaksInside) {
  // Control and space bytes go from both ends, and tab, CR and LF are removed anywhere, but an
  // inner space stays.
  EXPECT_EQ(clean_url_text("\x01 \thttp://h/\ta\nb\rc \x1f "), "http://h/abc");
  EXPECT_EQ(clean_url_text("http://h/a b"), "http://h/a b");
  // The scheme check ignores case and needs "://" right after http or https.
  EXPECT_TRUE(has_http_scheme("http://h"));
  EXPECT_TRUE(has_http_scheme("HTTPS://h"));
  EXPECT_FALSE(has_http_scheme("ftp://h"));
  EXPECT_FALSE(has_http_scheme("127.0.0.1:8080/v1"));
  EXPECT_FALSE(has_http_scheme("http:/h"));
}

TEST(StatusMessages, Table) {
  struct Case {
    int status;
    std::string message;
  };
  // 401, 402 and 429 have fixed messages, 5xx messages include the status text, and any other
  // status fills the caller's "{}" format with the status text and the body.
  const Case cases[] = {
      {401, "API Key 无效或已过期"},
      {402, "API 额度不足或请求过于频繁"},
      {429, "API 额度不足或请求过于频繁"},
      {500, "AI 服务暂时不可用 (500 Internal Server Error)"},
      {503, "AI 服务暂时不可用 (503 Service Unavailable)"},
      {599, "AI 服务暂时不可用 (599 <unknown status code>)"},
      {400, "请求失败 (400 Bad Request): the body"},
      {403, "请求失败 (403 Forbidden): the body"},
      {404, "请求失败 (404 Not Found): the body"},
      {300, "请求失败 (300 Multiple Choices): the body"},
      {413, "请求失败 (413 Payload Too Large): the body"},
      {418, "请求失败 (418 I'm a teapot): the body"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ai_status_message(c.status, "the body", "请求失败 ({}): {}"), c.message) << c.status;
  }
  // An empty body leaves nothing after ": ".
  EXPECT_EQ(ai_status_message(404, "", "诊断请求失败 ({}): {}"), "诊断请求失败 (404 Not Found): ");
}

TEST(StatusText, CodesOutsideTheTableAreUnknown) {
  // Unlisted codes, 1xx and 2xx included, get "<unknown status code>" after the number.
  for (int code : {306, 425, 509, 599, 100, 200, 999}) {
    EXPECT_EQ(http_status_text(code), std::to_string(code) + " <unknown status code>");
  }
  EXPECT_EQ(http_status_text(308), "308 Permanent Redirect");
  EXPECT_EQ(http_status_text(451), "451 Unavailable For Legal Reasons");
  EXPECT_EQ(http_status_text(511), "511 Network Authentication Required");
}

TEST(EstimateTokens, Table) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::uint64_t bytes;
    std::int64_t tokens;
  };
  // The estimate is bytes × 1.5 rounded down, so 7 gives 10, and it saturates at the int64
  // maximum.
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {3, 4},
      {7, 10},
      {10, 15},
      {1000, 1500},
      // 6148914691236516864 × 1.5 is 9223372036854775296, above the largest double below 2^63.
      {6148914691236516864ULL, kMax},
      // A product just below the limit stays exact.
      {6148914691236515840ULL, 9223372036854773760LL},
      {std::numeric_limits<std::uint64_t>::max(), kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(estimate_tokens(c.bytes), c.tokens) << c.bytes;
}

}  // namespace
}  // namespace velmora::services
