/*
 * Turns HTTP status codes into text. http_status_text finds the reason phrase in a fixed table by
 * binary search. ai_status_message chooses between the shared failure texts and the caller's
 * fallback format, which it fills with the status text and body.
 */
#include "services/http_status.h"

#include <algorithm>
#include <array>
#include <utility>

#include "services/failure_texts.h"

namespace velmora::services {
namespace {

// Sorted by code.
constexpr std::pair<int, std::string_view> kReasons[] = {
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

}  // namespace

std::string http_status_text(int status) {
  // lower_bound needs kReasons in ascending code order; it returns the first entry whose code is
  // not below `status`.
  auto it = std::lower_bound(std::begin(kReasons), std::end(kReasons), status,
                             [](const auto& entry, int code) { return entry.first < code; });
  // A code between entries fails the equality test: 306 lands on 307 and gives "306 <unknown
  // status code>"; a code above 511 gets the end iterator.
  std::string_view reason = it != std::end(kReasons) && it->first == status ? it->second : "<unknown status code>";
  return fmt::format("{} {}", status, reason);
}

std::string ai_status_message(int status, std::string_view body_text, StatusFallback fallback) {
  // Tested in this order, so 401, 402 and 429 never look at the status text or the body.
  if (status == 401) return std::string(texts::kBadKey);
  if (status == 402 || status == 429) return std::string(texts::kQuota);
  const std::string status_text = http_status_text(status);
  // For example 503 gives "AI 服务暂时不可用 (503 Service Unavailable)"; 599 gives "AI 服务暂时不可用 (599
  // <unknown status code>)".
  if (status >= 500 && status <= 599) return fmt::format(texts::kServiceDown, status_text);
  // The fallback is passed as a runtime format string; the first hole takes the status text and
  // the second the body text, e.g. 404 with body "x" gives "请求失败 (404 Not Found): x".
  return fmt::vformat(fmt::string_view(fallback), fmt::make_format_args(status_text, body_text));
}

}  // namespace velmora::services
