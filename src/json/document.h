// Untyped documents: built from text by our lexer and written by our writer.
//
// Use these, never nlohmann::json::parse or dump() (texts the bridge carries as nlohmann
// documents are read by json/foreign_text.h): the builder reports the reader's own messages
// with positions, keeps -0 as a float, refuses numbers out of range and ill-formed UTF-8, limits
// nesting to 127 levels and keeps the last of repeated keys. Integers >= 0 become
// number_unsigned, those < 0 number_integer, everything else number_float.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::json {

// The whole text as one document; errors end with " at line L column C".
std::expected<nlohmann::json, std::string> parse_document(std::string_view text);

// Whether the whole text is one JSON value with only JSON white space (space, TAB, LF, CR) around
// it. Builds nothing and has no depth limit (iterative skip); numbers are not range-checked and
// string bytes are not checked as UTF-8. Errors are the reader's, ending " at line L column C".
std::expected<void, std::string> check_syntax(std::string_view text);

// Compact text; objects in their map's (byte) order; floats as json/f64.h lays them out, and
// "null" when not finite; strings escaped by append_json_string.
std::string write_document(const nlohmann::json& doc);
// Pretty text with the record writer's layout.
std::string write_document_pretty(const nlohmann::json& doc);

}  // namespace velmora::json
