// Text from outside the process (the page's bridge messages, a developer tool's requests) read
// with nlohmann's own parser, whose documents the command bridge carries as they are.
//
// Unlike nlohmann::json::parse this never throws for bad input, and its error never quotes the
// text, which may hold an API key. Pure and thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::json {

// The whole text as one document. Errors: "parse error at byte {N}" (N as nlohmann counts the
// bytes it read), "number out of range" (a number beyond the range of a double, such as 1e400)
// and "invalid JSON" for any other failure the library reports.
std::expected<nlohmann::json, std::string> parse_foreign_text(std::string_view text);

}  // namespace velmora::json
