// UTF-8 validation and lossy decoding with the maximal-subpart rule: each maximal ill-formed
// subsequence becomes one U+FFFD. Pure and thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::services {

// Length of the longest prefix of `bytes` that is well-formed UTF-8.
std::size_t utf8_valid_prefix(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
  return utf8_valid_prefix(bytes) == bytes.size();
}

// Appends `bytes` to `out`, each maximal ill-formed subsequence replaced by U+FFFD.
void append_utf8_lossy(std::string& out, std::string_view bytes);

// Appends one code point (a scalar value; surrogates are the caller's bug) as UTF-8.
void append_code_point(std::string& out, char32_t cp);

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace velmora::services
