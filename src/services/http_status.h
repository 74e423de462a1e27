// Status texts and the messages every model call gives a failed HTTP status. Pure, thread-safe.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace velmora::services {

// The caller's text for a status that has no shared message: {} status text, {} body text.
using StatusFallback = fmt::format_string<std::string_view, std::string_view>;

// "{code} {reason}" with the reason phrase of a fixed table (no newer names such as "Content Too
// Large"); a code outside the table gives "{code} <unknown status code>".
std::string http_status_text(int status);

// The message for a status outside 200-299, tested in this order: 401 "API Key 无效或已过期";
// 402 or 429 "API 额度不足或请求过于频繁"; 500-599 "AI 服务暂时不可用 ({status text})"; anything
// else `fallback` filled with the status text and the whole body text. For example the chat
// stream passes "请求失败 ({}): {}", diagnosis "诊断请求失败 ({}): {}", translation
// "翻译请求失败 ({}): {}".
std::string ai_status_message(int status, std::string_view body_text, StatusFallback fallback);

}  // namespace velmora::services
