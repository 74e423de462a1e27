// The two halves of an export file's name "{sanitized card name}_{local stamp}.json".
//
// The only unit that uses ICU (for the Unicode Alphabetic property and number categories).
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// `card_name` code point by code point: ASCII letters, ASCII digits and "-" stay; beyond ASCII
// a code point stays when it is Alphabetic or a decimal-digit, letter or other number. Every
// other code point (and each byte of an ill-formed sequence) becomes one "_". "" gives "".
std::string sanitize_export_name(std::string_view card_name);

// The local time of `unix_seconds` as "%Y%m%d_%H%M%S" (15 characters), in the zone glibc read
// at its first use of TZ (call tzset() after changing TZ).
std::string format_export_timestamp(std::int64_t unix_seconds);

}  // namespace velmora
