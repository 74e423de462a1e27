// Trimming Unicode White_Space (the 25 characters of the Unicode property: ASCII TAB..CR and
// space, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) from raw
// UTF-8 bytes. U+FEFF, U+200B and U+180E are not white space. Pure and thread-safe.
//
// Works on bytes: a white-space character is one well-formed sequence, and a lossy decoder never
// merges its lead byte into a preceding ill-formed subsequence, so trimming the bytes equals
// trimming the decoded text. The results view the input.
#pragma once

#include <string_view>

namespace velmora::util {

std::string_view trim_unicode_space_start(std::string_view s);
std::string_view trim_unicode_space_end(std::string_view s);
inline std::string_view trim_unicode_space(std::string_view s) {
  return trim_unicode_space_end(trim_unicode_space_start(s));
}

}  // namespace velmora::util
