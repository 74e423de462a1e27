// Regular expressions in RE2's syntax with Unicode-aware \d \w \s.
//
// RE2 runs in time linear in the text for a given pattern, so a pattern from a shared card cannot
// hang the program. Its \d \w \s are ASCII only; translate_unicode_classes() rewrites them (and
// their negations) into Unicode classes before compiling. \b, \B and POSIX classes stay ASCII.
// Thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora::services {

// Rewrites the six escapes \d \D \s \S \w \W of a pattern that RE2 already accepts, in one scan
// that tracks character classes: outside a class \d -> \p{Nd}, \s -> [S], \w -> [W] (negations
// \P{Nd}, [^S], [^W]); inside a class the bare item lists (S and W or their complements as
// ranges). Everything else is copied: escape pairs (\\ included), \p{..} items, \Q..\E text, a
// "]" that opens a class as a literal, and [:name:] items.
std::string translate_unicode_classes(std::string_view pattern);

// True when `pattern` matches somewhere in `text` (a zero-length match counts). The pattern is
// compiled as given first, so errors quote it: "正则表达式无效: {RE2's message}"; then its
// translation, whose only failure is RE2's size limit. Nothing is ever written to standard error.
std::expected<bool, std::string> unicode_regex_search(std::string_view text, std::string_view pattern);

}  // namespace velmora::services
