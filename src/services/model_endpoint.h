// The chat-completions endpoint rule shared by every model call, and the URL clean-up and scheme
// check the transport applies before it connects. All functions are pure and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace velmora::services {

// Completes a configured base URL into the chat-completions endpoint: Unicode White_Space is
// trimmed at both ends (a pasted URL often brings a line break along), then every trailing "/" is
// removed; a text ending in "/chat/completions" is kept; one ending in "/v1" gets
// "/chat/completions"; any other gets "/v1/chat/completions". Byte-exact and case-sensitive; white
// space inside stays and the rule never fails ("" gives "/v1/chat/completions"). Every model call
// of the back end builds its URL here.
std::string build_chat_completions_url(std::string_view base_url);

// What a standard URL parser does to its input before parsing: C0 controls and spaces are stripped
// at both ends and every TAB, LF and CR inside is dropped.
std::string clean_url_text(std::string_view url);

// True when `url` starts with "http://" or "https://", ASCII case-insensitively.
bool has_http_scheme(std::string_view url);

}  // namespace velmora::services
