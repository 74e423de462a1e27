// Descriptions of a found value and JSON string escaping, shared by every reader and writer.
//
// The reader's type errors read "invalid type: {found}, expected {what}"; the functions here
// produce the {found} part. All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::json {

// "integer `N`"
std::string describe_integer(std::int64_t v);
std::string describe_integer(std::uint64_t v);
// "floating point `F`": the shortest round-trip digits laid out positionally (never with an
// exponent), ".0" appended when the text has no point; -0 keeps its sign ("-0.0").
std::string describe_float(double v);
// The float text alone, without the frame ("100.0", "0.001", "18446744073709552000.0").
std::string format_float_plain(double v);
// "string \"…\"": `"` and `\` get a backslash, LF/CR/TAB are \n \r \t, the other control
// characters (U+0000–U+001F, U+007F–U+009F) are \u{hex} in lower case without padding.
// Expects well-formed UTF-8.
std::string describe_string(std::string_view utf8);
// "null", "boolean `true`", "integer `N`", "floating point `F`", "string \"…\"", "sequence", "map".
std::string describe_found(const nlohmann::json& value);

// Appends `s` as a JSON string literal, quotes included. Escapes only `"`, `\` and U+0000–U+001F
// (\b \t \n \f \r, the rest as \u00xx in lower case); everything else is copied raw. Ill-formed
// UTF-8 sequences are written as U+FFFD, so the result is always valid JSON text.
void append_json_string(std::string& out, std::string_view s);

// The index of the quote that closes the string whose opening quote is text[open], skipping
// backslash escapes without checking them; npos when the text ends inside the string.
std::size_t closing_quote(std::string_view text, std::size_t open);

}  // namespace velmora::json
