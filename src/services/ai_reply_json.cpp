#include "services/ai_reply_json.h"

#include <cstddef>

#include "json/document.h"
#include "json/found.h"
#include "util/unicode_space.h"

namespace velmora::services {
namespace {

bool is_braced(std::string_view t) { return !t.empty() && t.front() == '{' && t.back() == '}'; }

// The inside of a "```" fence when it is "{…}": the text after the fence's first line, trimmed at
// its end, must end with "```"; what lies before that is trimmed at both ends.
std::optional<std::string_view> fenced_object(std::string_view t) {
  if (!t.starts_with("```")) return std::nullopt;
  std::string_view rest = t.substr(3);
  const auto lf = rest.find('\n');
  if (lf == std::string_view::npos || lf + 1 == rest.size()) return std::nullopt;
  std::string_view body = util::trim_unicode_space_end(rest.substr(lf + 1));
  if (body.size() < 3 || !body.ends_with("```")) return std::nullopt;
  std::string_view inside = util::trim_unicode_space(body.substr(0, body.size() - 3));
  if (!is_braced(inside)) return std::nullopt;
  return inside;
}

// One pass over the text's structure: strings (with their escapes) are skipped, braces outside
// them counted, and the last comma at depth 1 noted.
struct Scan {
  std::size_t opens = 0;
  std::size_t closes = 0;
  bool in_string = false;
  std::size_t last_top_comma = std::string_view::npos;
};

Scan scan(std::string_view t) {
  Scan s;
  long depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') {
      i = json::closing_quote(t, i);
      if (i == std::string_view::npos) {
        s.in_string = true;
        break;
      }
    } else if (c == '{') {
      ++s.opens;
      ++depth;
    } else if (c == '}') {
      ++s.closes;
      --depth;
    } else if (c == ',' && depth == 1) {
      s.last_top_comma = i;
    }
  }
  return s;
}

bool parses(std::string_view text) { return json::check_syntax(text).has_value(); }

}  // namespace

std::expected<std::string_view, std::string> extract_json_from_ai_reply(std::string_view reply) {
  const std::string_view t = util::trim_unicode_space(reply);
  if (is_braced(t)) return t;
  if (auto inside = fenced_object(t)) return *inside;
  const auto first = t.find('{');
  const auto last = t.rfind('}');
  if (first != std::string_view::npos && last != std::string_view::npos && last > first)
    return t.substr(first, last - first + 1);
  return std::unexpected(kNoJsonInReplyError);
}

std::optional<std::string> repair_truncated_json(std::string_view text) {
  const std::string_view t = util::trim_unicode_space(text);
  if (t.empty() || t.front() != '{') return std::nullopt;
  const Scan s = scan(t);  // one pass serves both candidates
  if (s.closes < s.opens) {
    const std::size_t missing = s.opens - s.closes;
    std::string candidate;
    candidate.reserve(t.size() + 1 + missing);
    candidate.append(t);
    if (s.in_string) candidate.push_back('"');
    candidate.append(missing, '}');
    if (parses(candidate)) return candidate;
  }
  if (s.last_top_comma == std::string_view::npos) return std::nullopt;
  std::string candidate;
  candidate.reserve(s.last_top_comma + 1);
  candidate.append(t.substr(0, s.last_top_comma));
  candidate.push_back('}');
  if (parses(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace velmora::services
