// UTF-8 well-formedness, for text that comes from outside the program (database columns, paths).
// Pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::util {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the longest prefix of `bytes` that is well-formed UTF-8.
std::size_t utf8_valid_prefix(std::string_view bytes);

// True when `s` is well-formed UTF-8: no overlong forms, surrogates, code points above U+10FFFF,
// stray continuation bytes or truncated sequences.
bool is_valid_utf8(std::string_view s);

// `s` with every maximal ill-formed subsequence replaced by one U+FFFD (the Unicode "maximal
// subpart" practice); well-formed input comes back unchanged.
std::string to_valid_utf8(std::string_view s);

// Appends `bytes` to `out` the way to_valid_utf8 converts them.
void append_utf8_lossy(std::string& out, std::string_view bytes);

}  // namespace velmora::util
