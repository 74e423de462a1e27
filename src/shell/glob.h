// Glob patterns over whole byte strings: `*` any run (including "/"), `?` one byte, `[...]` one
// byte of a set (`[!...]` or `[^...]` negates, `a-z` ranges). Matching is case-sensitive.
// A compiled Glob is immutable and safe to share between threads.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell {

class Glob {
 public:
  // Fails with "invalid glob pattern `{pattern}`: unclosed `[`" when a set is never closed.
  static std::expected<Glob, std::string> compile(std::string_view pattern);

  // True when the pattern matches all of `text`.
  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Token {
    enum class Kind { literal, any, star, set } kind;
    unsigned char byte = 0;                                       // literal
    bool negated = false;                                         // set
    std::vector<std::pair<unsigned char, unsigned char>> ranges;  // set, inclusive
    bool admits(unsigned char c) const;
  };

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace velmora::shell
