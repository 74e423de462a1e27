/*
 * Tests the glob matcher: case-sensitive literals, '*' across any characters including '/', '?'
 * for exactly one character, bracket sets with '!' negation and ranges, and an error for an
 * unclosed set.
 */
#include "shell/glob.h"

#include <gtest/gtest.h>

namespace velmora::shell {
namespace {

TEST(Glob, Matches) {
  struct Case {
    std::string_view pattern, text;
    bool match;
  };
  // A ']' first in a set is taken literally, and "**" acts like a single '*'.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "Main", false},
      {"*", "", true},
      {"https://*", "https://a/b/c", true},
      {"https://*", "HTTPS://a", false},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"[mn]ain", "nain", true},
      {"[!m]ain", "main", false},
      {"[a-c]x", "bx", true},
      {"[]]", "]", true},
      {"*a*b", "xaxxb", true},
      {"*a*b", "xaxxbc", false},
      {"a**b", "ab", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Glob::compile(c.pattern)->matches(c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(Glob, UnclosedSetIsAnError) {
  auto g = Glob::compile("ma[in");
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "invalid glob pattern `ma[in`: unclosed `[`");
}

}  // namespace
}  // namespace velmora::shell
