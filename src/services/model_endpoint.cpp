/*
 * Holds the text rules for model URLs: completing a base URL into the chat-completions endpoint,
 * dropping what a URL parser ignores, and an ASCII case-insensitive scheme test.
 */
#include "services/model_endpoint.h"

#include <algorithm>
#include <cctype>

#include "util/unicode_space.h"

namespace velmora::services {

std::string build_chat_completions_url(std::string_view base_url) {
  base_url = util::trim_unicode_space(base_url);
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  std::string url(base_url);
  if (base_url.ends_with("/chat/completions")) return url;
  url += base_url.ends_with("/v1") ? "/chat/completions" : "/v1/chat/completions";
  return url;
}

std::string clean_url_text(std::string_view url) {
  // Only bytes at or below 0x20 count, so the bytes of multi-byte UTF-8 characters, all above
  // 0x7F, are kept.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && is_c0_or_space(url.front())) url.remove_prefix(1);
  while (!url.empty() && is_c0_or_space(url.back())) url.remove_suffix(1);
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

bool has_http_scheme(std::string_view url) {
  auto starts_with_nocase = [url](std::string_view prefix) {
    // Only the URL's byte is lowered, so each prefix passed in must be written in lower case.
    return url.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), url.begin(), [](char p, char c) {
             return p == std::tolower(static_cast<unsigned char>(c));
           });
  };
  return starts_with_nocase("http://") || starts_with_nocase("https://");
}

}  // namespace velmora::services
