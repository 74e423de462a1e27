// Taking one JSON object out of a model's free-text answer, and completing an object that the
// provider cut off. Pure and thread-safe.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::services {

inline constexpr char kNoJsonInReplyError[] = "无法从 AI 响应中提取有效的 JSON";

// The object text in `reply` (a view into it), trimmed of Unicode White_Space, tried in order:
// the whole text when it is "{…}"; the inside of a "```" fence (its first line skipped) when that
// is "{…}"; the span from the first "{" to the last "}" of the whole text. The result need not
// parse. Fails with kNoJsonInReplyError when no "}" follows a "{".
std::expected<std::string_view, std::string> extract_json_from_ai_reply(std::string_view reply);

// A text that parses as one JSON object, made from a trimmed `text` beginning with "{": first by
// closing an open string and the missing braces (only when closes < opens), else by cutting at the
// last comma at nesting depth 1 and closing the object. Braces and commas inside strings never
// count; square brackets are not tracked. Nothing when neither candidate parses.
std::optional<std::string> repair_truncated_json(std::string_view text);

}  // namespace velmora::services
