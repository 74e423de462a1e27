/*
 * Tests unicode_regex_search, which rewrites \w, \d, \s and their negations into Unicode classes
 * before searching, and translate_unicode_classes, which performs that rewrite. The tests check
 * the classes code point by code point in four pattern shapes, then mixed classes, literals and
 * anchors, then the exact rewritten text. The last test checks that bad patterns return a message
 * made of a fixed prefix plus the engine's error, with nothing written to stderr.
 */
#include "services/unicode_regex.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace velmora::services {
namespace {

// Any compile error fails the test where it happens, and fires then reports no match.
bool fires(std::string_view pattern, std::string_view text) {
  auto r = unicode_regex_search(text, pattern);
  EXPECT_TRUE(r.has_value()) << pattern << ": " << r.error();
  return r.value_or(false);
}

TEST(UnicodeClasses, CodePointTable) {
  struct Case {
    const char* text;
    bool word, digit, space;
  };
  const Case cases[] = {
      {"a", true, false, false},       {"_", true, false, false},       {"龙", true, false, false},
      {"５", true, true, false},                                        // U+FF15
      {"٣", true, true, false},        {"\u0301", true, false, false},  // combining acute
      {"‿", true, false, false},       {"\u200C", true, false, false},  // ZWNJ
      {"Ⓐ", true, false, false},       {"Ⅻ", true, false, false},       {"²", false, false, false},
      {"!", false, false, false},      {"\u3000", false, false, true},  {"\u00A0", false, false, true},
      {"\u0085", false, false, true},  {"\u180E", false, false, false}, {"\u200B", false, false, false},
      {"\uFEFF", false, false, false}, {"\t", false, false, true},      {"7", true, true, false},
  };
  for (const Case& c : cases) {
    // Each escape is paired with its upper-case negation, whose expected result is the opposite.
    const std::pair<char, bool> escapes[] = {{'w', c.word},   {'W', !c.word}, {'d', c.digit},
                                             {'D', !c.digit}, {'s', c.space}, {'S', !c.space}};
    for (const auto& [e, in] : escapes) {
      // The same escape is tried bare, alone in a class, in a class with x, and in a negated
      // class. For "a" and \w, the first three fire and ^[^\w]$ does not.
      for (const char* form : {"^\\{}$", "^[\\{}]$", "^[x\\{}]$", "^[^\\{}]$"}) {
        const std::string pattern = fmt::format(fmt::runtime(form), e);
        const bool negated_class = std::string_view(form).starts_with("^[^");
        // in != negated_class flips the expectation only for the negated form.
        EXPECT_EQ(fires(pattern, c.text), in != negated_class) << pattern << " on U+" << c.text;
      }
    }
  }
}

TEST(UnicodeClasses, ClassesAndLiterals) {
  struct Case {
    const char* pattern;
    const char* text;
    bool fires;
  };
  // Cases show that a hyphen after a class escape is literal, that \b does not fire around 龙
  // although 龙 is in \w, that $ does not match before a final newline, and that [[:alpha:]] does
  // not take 龙.
  const Case cases[] = {
      {R"([^\W\d_])", "龙", true},
      {R"([^\W\d_])", "5", false},
      {R"([^\W\d_])", "_", false},
      {R"([\s-z])", "-", true},
      {R"([\w-a])", "-", true},
      {R"([\s-z])", "y", false},
      {R"(\\w)", "\\w", true},
      {R"(\\w)", "a", false},
      {R"(\Q\w\E)", "\\w", true},
      {R"(\Q\w\E)", "a", false},
      {R"(\Q\w)", "x\\w", true},
      {R"(\b龙\b)", "龙", false},
      {R"(\b\w+\b)", "dragon", true},
      {"^dragon", "a dragon", false},
      {"dragon", "a dragon", true},
      {"dragon$", "dragon\n", false},
      {"a.b", "a\nb", false},
      {"", "", true},
      {"x*", "", true},
      {"Dragon", "dragon", false},
      {R"([]\d])", "]", true},
      {R"([[:alpha:]\d])", "٣", true},
      {R"([[:alpha:]])", "龙", false},
      {R"(\p{Han}\w)", "大龙", true},
      {R"(\pL\d)", "a٣", true},
      {R"(\w+龙)", "大龙", true},
      {R"(\P{Nd}\D)", "ab", true},
  };
  for (const Case& c : cases) EXPECT_EQ(fires(c.pattern, c.text), c.fires) << c.pattern << " on " << c.text;
}

TEST(UnicodeClasses, Translation) {
  const std::pair<const char*, std::string> cases[] = {
      {R"(\d)", R"(\p{Nd})"},
      {R"([\D])", R"([\P{Nd}])"},
      {R"(a\\d)", R"(a\\d)"},
      {R"(\Q\d)", R"(\Q\d)"},
      {R"(\Q\d\E\d)", R"(\Q\d\E\p{Nd})"},
      {R"(\p{Greek}\pL\d)", R"(\p{Greek}\pL\p{Nd})"},
      {R"([]\d])", R"([]\p{Nd}])"},
      {R"([^]\d])", R"([^]\p{Nd}])"},
      {R"([[:digit:]\d]\d)", R"([[:digit:]\p{Nd}]\p{Nd})"},
      {R"(x{2}[a-c]\x{41})", R"(x{2}[a-c]\x{41})"},
  };
  // Only class escapes outside \Q…\E are rewritten. An escaped backslash, quoted text, \p{…},
  // repetition counts and \x{…} pass through unchanged.
  for (const auto& [pattern, translated] : cases) EXPECT_EQ(translate_unicode_classes(pattern), translated) << pattern;
  // \s becomes an explicit class that starts with tab to CR and space, and [^\W] becomes a range
  // list that ends at U+10FFFF.
  EXPECT_TRUE(translate_unicode_classes(R"(\s)").starts_with(R"([\t-\r\x{20})"));
  EXPECT_TRUE(translate_unicode_classes(R"([^\W])").ends_with(R"(-\x{10FFFF}])"));
}

TEST(UnicodeClasses, Errors) {
  ::testing::internal::CaptureStderr();
  const std::pair<const char*, const char*> cases[] = {
      {"(", "正则表达式无效: missing ): ("},
      {R"(\w()", R"(正则表达式无效: missing ): \w()"},
      {R"(\w{1000})", "正则表达式无效: pattern too large - compile failed"},
      {"x{1001}", "正则表达式无效: invalid repetition size: {1001}"},
      {R"(\p{Alphabetic})", R"(正则表达式无效: invalid character class range: \p{Alphabetic})"},
      {R"([a-\w])", R"(正则表达式无效: invalid escape sequence: \w)"},
      {R"((a)\1)", R"(正则表达式无效: invalid escape sequence: \1)"},
  };
  for (const auto& [pattern, message] : cases) {
    auto r = unicode_regex_search("text", pattern);
    ASSERT_FALSE(r.has_value()) << pattern;
    EXPECT_EQ(r.error(), message);
  }
  // Up to 100 repetitions of the expanded \w still compile, whereas \w{1000} above fails as too
  // large.
  EXPECT_TRUE(unicode_regex_search("abc", R"(\w{1,100})").has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace velmora::services
