// ASCII-only text helpers for protocol tokens (header names, charset labels). Pure.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::util {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `text` equals `lower` (written in lower case) ignoring ASCII letter case.
constexpr bool equals_ascii_nocase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace velmora::util
