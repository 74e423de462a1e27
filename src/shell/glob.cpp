/*
 * Compiles a glob pattern into a token list and matches whole byte strings against it. compile
 * turns each byte or bracket group into one token and merges runs of stars. matches walks the text
 * and the tokens together, using admits for each non-star token and backtracking to the latest
 * star on a mismatch.
 */
#include "shell/glob.h"

#include <fmt/format.h>

namespace velmora::shell {

bool Glob::Token::admits(unsigned char c) const {
  switch (kind) {
    case Kind::literal:
      return c == byte;
    case Kind::any:
      return true;
    case Kind::star:
      // A star never consumes a byte through admits; matches handles stars separately.
      return false;
    case Kind::set:
      break;
  }
  bool in = false;
  for (auto [lo, hi] : ranges) in = in || (lo <= c && c <= hi);
  // The result is flipped when negated, so "[!a-c]" admits 'd', which lies outside every range.
  return in != negated;
}

std::expected<Glob, std::string> Glob::compile(std::string_view pattern) {
  Glob g;
  g.pattern_ = pattern;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    Token t{};
    if (c == '*') {
      t.kind = Token::Kind::star;
      // Consecutive stars collapse, so "a**b" compiles to the same tokens as "a*b".
      if (!g.tokens_.empty() && g.tokens_.back().kind == Token::Kind::star) continue;
    } else if (c == '?') {
      t.kind = Token::Kind::any;
    } else if (c == '[') {
      t.kind = Token::Kind::set;
      size_t j = i + 1;
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) t.negated = true, ++j;
      const size_t first = j;
      // A "]" right after the opening (or the negation) is a member, not the end.
      while (j < pattern.size() && (pattern[j] != ']' || j == first)) {
        auto lo = static_cast<unsigned char>(pattern[j]);
        auto hi = lo;
        // A '-' just before ']' is a literal member, so "[a-]" holds 'a' and '-'.
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          hi = static_cast<unsigned char>(pattern[j + 2]);
          j += 2;
        }
        t.ranges.emplace_back(lo, hi);
        ++j;
      }
      if (j >= pattern.size()) return std::unexpected(fmt::format("invalid glob pattern `{}`: unclosed `[`", pattern));
      // i lands on the closing ']', so the loop's ++i resumes after the set.
      i = j;
    } else {
      t.kind = Token::Kind::literal;
      t.byte = c;
    }
    g.tokens_.push_back(std::move(t));
  }
  return g;
}

bool Glob::matches(std::string_view text) const {
  // Greedy match with one backtrack point at the last star: linear for single-byte tokens.
  size_t t = 0, s = 0;
  size_t star_t = std::string_view::npos, star_s = 0;
  while (s < text.size()) {
    const auto c = static_cast<unsigned char>(text[s]);
    if (t < tokens_.size() && tokens_[t].kind == Token::Kind::star) {
      star_t = t++;
      star_s = s;
    } else if (t < tokens_.size() && tokens_[t].admits(c)) {
      ++t;
      ++s;
    } else if (star_t != std::string_view::npos) {
      // On a mismatch, the latest star absorbs one more byte and the tokens after it are retried.
      // With "*b" on "ab", the star first takes nothing and 'a' fails 'b'; then the star takes 'a'
      // and 'b' matches.
      t = star_t + 1;
      s = ++star_s;
    } else {
      return false;
    }
  }
  while (t < tokens_.size() && tokens_[t].kind == Token::Kind::star) ++t;
  // Trailing stars match the empty rest; any other leftover token means the text ran out first.
  return t == tokens_.size();
}

}  // namespace velmora::shell
