// An export file's name "{sanitized card name}_{local stamp}.json" and its two halves.
//
// The only unit that uses ICU (for the Unicode Alphabetic property and number categories).
// Pure functions; thread-safe.
#pragma once

#include <cstddef>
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

// The longest file name, in bytes, that the file systems the exports land on take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// "{sanitized card name}_{stamp}.json", the name part cut at a UTF-8 character boundary so that
// the whole is at most kMaxFileNameBytes bytes (a stamp too long for that is not cut).
std::string export_file_name(std::string_view card_name, std::string_view stamp);

}  // namespace velmora
