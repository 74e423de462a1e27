// UTF-8 well-formedness, for text that comes from outside the program (database columns, paths).
// Pure functions; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// True when `s` is well-formed UTF-8: no overlong forms, surrogates, code points above U+10FFFF,
// stray continuation bytes or truncated sequences.
bool is_valid_utf8(std::string_view s);

// `s` with every maximal ill-formed subsequence replaced by one U+FFFD (the Unicode "maximal
// subpart" practice); well-formed input comes back unchanged.
std::string to_valid_utf8(std::string_view s);

}  // namespace velmora
